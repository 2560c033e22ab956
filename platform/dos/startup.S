# The first bytes of BBSAD.EXE's code, where DOS starts it with CS = SS = the
# code's segment (the header says so) and DS = ES = the PSP. The C++ code
# expects DS = ES = CS and a stack pointer whose upper half is zero, because
# it addresses memory with 32-bit registers.
        .code16
        .section .startup, "ax"
        .globl  _start
_start:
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

        .data
        .globl  bbsad_psp_segment
bbsad_psp_segment:
        .word   0

        .section .note.GNU-stack, "", @progbits
