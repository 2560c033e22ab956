// The fire's smoothing pass for the real-mode DOS build, by hand: the
// compiled byte loop costs 21 instructions a byte, too many for a 486 to
// keep up with the refresh. It gives the same bytes as the core's plain
// loop, which a host test checks by assembling this very file for 32 bits.
//
//   void bbsad_smooth_fire_real_mode(std::uint8_t* field)
//
// Three savings, all exact:
// - Rows whose neighbourhood is all zero are skipped. Every byte before the
//   first nonzero one, f, is zero, so a byte i below f - 641 reads only
//   zeros (the ones before it smoothed to zero already) and stays zero: the
//   pass starts at f - 641 or row 1, whichever is later.
// - Four bytes a pass, in 32-bit registers holding two 16-bit lanes: a dword
//   masked with 00FF00FFh holds bytes i and i + 2 in its lanes, so masked
//   loads give the three-byte sums of the row above and the row below for
//   bytes i and i + 2 (even lanes) and i + 1 and i + 3 (odd lanes), 46
//   instructions for four bytes. No lane can overflow: seven bytes sum to
//   at most 1,785. The chain through the left neighbour is then added byte
//   by byte, as it must be.
// - Cooler rows take shorter paths, as their sums cannot carry from one
//   byte into the next. A row reads bytes of the two rows above it (as
//   smoothed already) and of its own and the two below (as risen); the
//   pass ORs each of those rows together first. Where all are below 64, a
//   byte above, the byte below it and the one right of it sum in a byte
//   lane before the mask: 34 instructions for four bytes. Where all are
//   below 32, all seven sums fit byte lanes: 27 instructions, and 9 where
//   they are all 0 and the chain brings less than 8. A smoothed byte is
//   never above the largest of its neighbours, so a row smoothed on a cool
//   path is as cool for the rows after it; a row on the full path counts
//   as hot.
//
// Only 32-bit registers and addresses are used, so the code means the same
// in 16-bit code (with DS = ES = SS and offsets below 64 KiB) and in 32-bit
// code; BBSAD_REAL_MODE picks the former.
#if defined(BBSAD_REAL_MODE)
        .code16
#endif
        .text
        .globl  bbsad_smooth_fire_real_mode
        .type   bbsad_smooth_fire_real_mode, @function

        .set    row, 640
        .set    smoothed_rows, 73               // rows 1..72 are smoothed
        .set    smoothed_end, smoothed_rows * row
        .set    even_bytes, 0x00FF00FF
        .set    cool, 0                         // row classes, ORed: the hottest wins
        .set    warm, 1
        .set    hot, 3

// The chain: each byte's seven (EAX: bytes i and i+2, EBX: i+1 and i+3)
// plus the byte before it, already smoothed, over 8.
.macro  CHAIN_LANES
        addw    %ax, %cx                        // byte i: its seven plus the chain
        shrw    $3, %cx
        movb    %cl, (%edi,%esi)
        addw    %bx, %cx                        // byte i+1
        shrw    $3, %cx
        movb    %cl, 1(%edi,%esi)
        shrl    $16, %eax                       // byte i+2
        addw    %ax, %cx
        shrw    $3, %cx
        movb    %cl, 2(%edi,%esi)
        shrl    $16, %ebx                       // byte i+3
        addw    %bx, %cx
        shrw    $3, %cx
        movb    %cl, 3(%edi,%esi)
.endm

bbsad_smooth_fire_real_mode:
        pushl   %ebp
        pushl   %edi
        pushl   %esi
        pushl   %ebx
        movl    20(%esp), %edx                  // the field's offset 0
        movl    %edx, field

        // The first nonzero dword: EDI stops just past it (or at the end).
        movl    %edx, %edi
        movl    $smoothed_end / 4, %ecx
        xorl    %eax, %eax
        repe scasl %es:(%edi), %eax
        // Start at (EDI - 4) - 644, a multiple of 4 no later than f - 641,
        // but never before row 1.
        leal    row(%edx), %esi
        leal    2 * row + 8(%edx), %eax
        cmpl    %eax, %edi
        jbe     1f
        leal    -(row + 8)(%edi), %esi
1:      movl    %esi, %eax                      // its row
        subl    %edx, %eax
        xorl    %edx, %edx
        movl    $row, %ebx
        divl    %ebx
        movl    %eax, row_index
        // The rows it reads: two above (smoothed, or zero), its own and two below.
        subl    $2, %eax
        calll   row_class
        movb    %al, above_2
        movl    row_index, %eax
        decl    %eax
        calll   row_class
        movb    %al, above_1
        movl    row_index, %eax
        calll   row_class
        movb    %al, below_0
        movl    row_index, %eax
        incl    %eax
        calll   row_class
        movb    %al, below_1
        movzbl  -1(%esi), %ecx                  // the chain: the byte before, final

next_row:
        movl    row_index, %eax
        addl    $2, %eax
        calll   row_class
        movb    %al, below_2
        movl    row_index, %edi                 // this row's end, and ESI as
        incl    %edi                            // an offset from it, up to 0
        imull   $row, %edi, %edi
        addl    field, %edi
        subl    %edi, %esi
        movb    above_2, %al
        orb     above_1, %al
        orb     below_0, %al
        orb     below_1, %al
        orb     below_2, %al
        movb    %al, this_row
        testb   %al, %al
        jz      cool_row
        cmpb    $warm, %al
        je      warm_row

        // Bytes i..i+3 at ESI. EAX: even lanes, EBX: odd lanes.
hot_row:
        movl    -row - 1(%edi,%esi), %eax            // above: i-641, i-639
        andl    $even_bytes, %eax
        movl    row - 1(%edi,%esi), %edx             // below: i+639, i+641
        andl    $even_bytes, %edx
        addl    %edx, %eax
        movl    -row(%edi,%esi), %ebx                // above: i-640, i-638
        andl    $even_bytes, %ebx
        movl    row(%edi,%esi), %edx                 // below: i+640, i+642
        andl    $even_bytes, %edx
        addl    %edx, %ebx
        movl    -row + 1(%edi,%esi), %edx            // above: i-639, i-637
        andl    $even_bytes, %edx
        addl    %edx, %ebx
        movl    row + 1(%edi,%esi), %edx             // below: i+641, i+643
        andl    $even_bytes, %edx
        addl    %edx, %ebx                      // both lanes' middle and right columns
        addl    %ebx, %eax                      // even lanes: all six above and below
        movl    1(%edi,%esi), %edx                   // right: i+1, i+3
        andl    $even_bytes, %edx
        addl    %edx, %eax
        movl    -row + 2(%edi,%esi), %edx            // above: i-638, i-636
        andl    $even_bytes, %edx
        addl    %edx, %ebx
        movl    row + 2(%edi,%esi), %edx             // below: i+642, i+644
        andl    $even_bytes, %edx
        addl    %edx, %ebx                      // odd lanes: all six above and below
        movl    2(%edi,%esi), %edx                   // right: i+2, i+4
        andl    $even_bytes, %edx
        addl    %edx, %ebx
        CHAIN_LANES
        addl    $4, %esi
        jnz     hot_row
        jmp     row_done

        // Below 64: each byte above, the one below it and the one to the
        // right of the byte above share a byte lane.
warm_row:
        movl    -row - 1(%edi,%esi), %eax            // i-641 + i+639 + i+1, i-639 + i+641 + i+3
        addl    row - 1(%edi,%esi), %eax
        addl    1(%edi,%esi), %eax
        andl    $even_bytes, %eax
        movl    -row(%edi,%esi), %ebx                // i-640 + i+640, i-638 + i+642
        addl    row(%edi,%esi), %ebx
        andl    $even_bytes, %ebx
        movl    -row + 1(%edi,%esi), %edx            // i-639 + i+641, i-637 + i+643
        addl    row + 1(%edi,%esi), %edx
        andl    $even_bytes, %edx
        addl    %edx, %ebx                      // both lanes' middle and right columns
        addl    %ebx, %eax                      // even lanes: all seven
        movl    -row + 2(%edi,%esi), %edx            // i-638 + i+642 + i+2, i-636 + i+644 + i+4
        addl    row + 2(%edi,%esi), %edx
        addl    2(%edi,%esi), %edx
        andl    $even_bytes, %edx
        addl    %edx, %ebx                      // odd lanes: all seven
        CHAIN_LANES
        addl    $4, %esi
        jnz     warm_row
        jmp     row_done

        // Below 32: each byte's seven sum in its own byte lane.
cool_row:
        movl    -row - 1(%edi,%esi), %eax
        addl    -row(%edi,%esi), %eax
        addl    -row + 1(%edi,%esi), %eax
        addl    row - 1(%edi,%esi), %eax
        addl    row(%edi,%esi), %eax
        addl    row + 1(%edi,%esi), %eax
        addl    1(%edi,%esi), %eax
        jnz     1f
        cmpl    $8, %ecx                        // all seven sums 0 and the chain
        jae     1f                              // too small to reach 1: four zeros
        movl    %eax, (%edi,%esi)
        xorl    %ecx, %ecx
        addl    $4, %esi
        jnz     cool_row
        jmp     row_done
1:      movzbl  %al, %edx                       // byte i: its seven plus the chain
        addl    %edx, %ecx
        shrl    $3, %ecx
        movb    %cl, (%edi,%esi)
        movzbl  %ah, %edx                       // byte i+1
        addl    %edx, %ecx
        shrl    $3, %ecx
        movb    %cl, 1(%edi,%esi)
        shrl    $16, %eax
        movzbl  %al, %edx                       // byte i+2
        addl    %edx, %ecx
        shrl    $3, %ecx
        movb    %cl, 2(%edi,%esi)
        movzbl  %ah, %edx                       // byte i+3
        addl    %edx, %ecx
        shrl    $3, %ecx
        movb    %cl, 3(%edi,%esi)
        addl    $4, %esi
        jnz     cool_row

row_done:
        movl    %edi, %esi
        movb    above_1, %al                    // on to the next row
        movb    %al, above_2
        movb    this_row, %al
        movb    %al, above_1
        movb    below_1, %al
        movb    %al, below_0
        movb    below_2, %al
        movb    %al, below_1
        incl    row_index
        cmpl    $smoothed_rows, row_index
        jb      next_row

        popl    %ebx
        popl    %esi
        popl    %edi
        popl    %ebp
        retl
        .size   bbsad_smooth_fire_real_mode, . - bbsad_smooth_fire_real_mode

// How hot row EAX of the field is, into AL: cool (all below 32), warm (all
// below 64) or hot. Above the field there is only the zero before it;
// below the zero row, only the one byte and the zeros after the field.
// Keeps ECX and ESI.
row_class:
        testl   %eax, %eax
        js      3f
        movl    $row / 32, %edx
        cmpl    $smoothed_rows, %eax
        jbe     1f
        movl    $1, %edx
1:      imull   $row, %eax, %edi
        addl    field, %edi
        xorl    %eax, %eax
2:      orl     (%edi), %eax
        orl     4(%edi), %eax
        orl     8(%edi), %eax
        orl     12(%edi), %eax
        orl     16(%edi), %eax
        orl     20(%edi), %eax
        orl     24(%edi), %eax
        orl     28(%edi), %eax
        addl    $32, %edi
        decl    %edx
        jnz     2b
        testl   $0xC0C0C0C0, %eax
        jnz     4f
        testl   $0x60606060, %eax
        jnz     5f
3:      movb    $cool, %al
        retl
4:      movb    $hot, %al
        retl
5:      movb    $warm, %al
        retl

        .bss
field:          .skip   4
row_index:      .skip   4
above_2:        .skip   1                       // the classes of the rows this row reads
above_1:        .skip   1
below_0:        .skip   1
below_1:        .skip   1
below_2:        .skip   1
this_row:       .skip   1

        .section .note.GNU-stack, "", @progbits
