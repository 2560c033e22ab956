# The first bytes of BBSAD.EXE's code, where DOS starts it with CS = SS = the
# code's segment (the header says so) and DS = ES = the PSP. The C++ code
# expects DS = ES = CS and a stack pointer whose upper half is zero, because
# it addresses memory with 32-bit registers.
        .code16
        .section .startup, "ax"
        .globl  _start
_start:
        # The program uses 32-bit registers, which an 8086 or a 286 would
        # take for other instructions; so, before any, test for a 386 by the
        # FLAGS bits 12 to 15: an 8086 keeps them all set, a 286 in real mode
        # keeps them all clear, a 386 lets them be changed.
        pushf
        pop     %bx                     # the FLAGS to put back
        mov     %bx, %ax
        and     $0x0FFF, %ax
        push    %ax
        popf
        pushf
        pop     %ax
        and     $0xF000, %ax
        cmp     $0xF000, %ax
        je      not_a_386               # an 8086 (or 80186)
        mov     %bx, %ax
        or      $0x7000, %ax
        push    %ax
        popf
        pushf
        pop     %ax
        push    %bx
        popf
        test    $0x7000, %ax
        jz      not_a_386               # a 286

        mov     %ds, %dx                # the PSP, kept for the C++ code
        mov     %cs, %ax
        mov     %ax, %ds
        mov     %ax, %es
        mov     %ax, %ss                # interrupts wait for the next move
        movl    $__stack_top, %esp
        cld

        # The zero-initialised data is not stored in the EXE, and DOS does
        # not clear the memory it loads a program into.
        movl    $__bss_start, %edi
        movl    $__bss_end, %ecx
        subl    %edi, %ecx
        xorl    %eax, %eax
        rep stosb %al, %es:(%edi)
        mov     %dx, bbsad_psp_segment

        # Static constructors, in link order.
        movl    $__init_array_start, %esi
1:      cmpl    $__init_array_end, %esi
        jae     2f
        calll   *(%esi)
        addl    $4, %esi
        jmp     1b

2:      calll   bbsad_dos_main
        movb    $0x4C, %ah              # terminate with AL as the return code
        int     $0x21

not_a_386:
        push    %cs
        pop     %ds
        mov     $0x4000, %ax            # write to handle 1, standard output
        mov     $1, %bx
        mov     $needs_a_386_end - needs_a_386, %cx
        mov     $needs_a_386, %dx
        int     $0x21
        mov     $0x4C01, %ax
        int     $0x21

needs_a_386:
        .ascii  "bbsad: needs a 386 or later\r\n"
needs_a_386_end:

        .data
        .globl  bbsad_psp_segment
bbsad_psp_segment:
        .word   0

        .section .note.GNU-stack, "", @progbits
