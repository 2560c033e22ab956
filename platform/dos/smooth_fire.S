// The fire's smoothing pass for the real-mode DOS build, by hand: the
// compiled byte loop costs 21 instructions a byte, too many for a 486 to
// keep up with the refresh. It gives the same bytes as the core's plain
// loop, which a host test checks by assembling this very file for 32 bits.
//
//   void bbsad_smooth_fire_real_mode(std::uint8_t* field)
//
// Two savings, both exact:
// - Rows whose neighbourhood is all zero are skipped. Every byte before the
//   first nonzero one, f, is zero, so a byte i below f - 641 reads only
//   zeros (the ones before it smoothed to zero already) and stays zero: the
//   pass starts at f - 641 or row 1, whichever is later.
// - Four bytes a pass, in 32-bit registers holding two 16-bit lanes: a dword
//   masked with 00FF00FFh holds bytes i and i + 2 in its lanes, so four
//   masked loads per row give the three-byte sums of the row above and the
//   row below for bytes i and i + 2 (even lanes) and i + 1 and i + 3 (odd
//   lanes), 46 instructions for four bytes. No lane can overflow: seven
//   bytes sum to at most 1,785. The chain through the left neighbour is
//   then added byte by byte, as it must be.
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
        .set    smoothed_end, 73 * row          // rows 1..72 are smoothed
        .set    even_bytes, 0x00FF00FF

bbsad_smooth_fire_real_mode:
        pushl   %ebp
        pushl   %edi
        pushl   %esi
        pushl   %ebx
        movl    20(%esp), %edx                  // the field's offset 0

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
1:      leal    smoothed_end(%edx), %ebp
        movzbl  -1(%esi), %ecx                  // the chain: the byte before, final

        // Bytes i..i+3 at ESI. EAX: even lanes, EBX: odd lanes.
2:      movl    -row - 1(%esi), %eax            // above: i-641, i-639
        andl    $even_bytes, %eax
        movl    row - 1(%esi), %edx             // below: i+639, i+641
        andl    $even_bytes, %edx
        addl    %edx, %eax
        movl    -row(%esi), %ebx                // above: i-640, i-638
        andl    $even_bytes, %ebx
        movl    row(%esi), %edx                 // below: i+640, i+642
        andl    $even_bytes, %edx
        addl    %edx, %ebx
        movl    -row + 1(%esi), %edx            // above: i-639, i-637
        andl    $even_bytes, %edx
        addl    %edx, %ebx
        movl    row + 1(%esi), %edx             // below: i+641, i+643
        andl    $even_bytes, %edx
        addl    %edx, %ebx                      // both lanes' middle and right columns
        addl    %ebx, %eax                      // even lanes: all six above and below
        movl    1(%esi), %edx                   // right: i+1, i+3
        andl    $even_bytes, %edx
        addl    %edx, %eax
        movl    -row + 2(%esi), %edx            // above: i-638, i-636
        andl    $even_bytes, %edx
        addl    %edx, %ebx
        movl    row + 2(%esi), %edx             // below: i+642, i+644
        andl    $even_bytes, %edx
        addl    %edx, %ebx                      // odd lanes: all six above and below
        movl    2(%esi), %edx                   // right: i+2, i+4
        andl    $even_bytes, %edx
        addl    %edx, %ebx

        addw    %ax, %cx                        // byte i: its seven plus the chain
        shrw    $3, %cx
        movb    %cl, (%esi)
        addw    %bx, %cx                        // byte i+1
        shrw    $3, %cx
        movb    %cl, 1(%esi)
        shrl    $16, %eax                       // byte i+2
        addw    %ax, %cx
        shrw    $3, %cx
        movb    %cl, 2(%esi)
        shrl    $16, %ebx                       // byte i+3
        addw    %bx, %cx
        shrw    $3, %cx
        movb    %cl, 3(%esi)

        addl    $4, %esi
        cmpl    %ebp, %esi
        jb      2b

        popl    %ebx
        popl    %esi
        popl    %edi
        popl    %ebp
        retl
        .size   bbsad_smooth_fire_real_mode, . - bbsad_smooth_fire_real_mode

        .section .note.GNU-stack, "", @progbits
