// The DOS program's decoder for the picture's raw LZMA stream (LZMA1, no
// header, lc=0 lp=0 pb=0, a dictionary of 64 KiB), by hand. Our own
// because no library runs in 16-bit real mode; by hand because the
// compiled decoder costs about 45 instructions a decoded bit, four times
// the start-up a 486 should spend on the picture. Here a bit costs 12 to
// 15: range and code stay in registers, each probability is updated where
// it is read, a rise comes from a table, and the bit trees run inline.
//
//   void bbsad_lzma_start(std::uint32_t input, std::uint32_t ring)
//   std::uint32_t bbsad_lzma_decode(std::uint32_t count)
//   void bbsad_lzma_finish()
//
// start begins a stream: in real mode `input` is its linear address and
// `ring` the segment of the 64 KiB output ring; assembled for 32 bits (the
// host test) both are plain pointers. decode then writes the stream's next
// `count` bytes (1 to 65,536; 65,536 in every call but the last, so that the
// ring holds the bytes before them) to the ring from its offset 0, and returns
// nonzero once the stream is damaged: the end marker before the end, or a
// distance reaching before the output's start or beyond the ring. Damage
// fills the rest with zeros; nothing is ever written outside the ring's
// `count` bytes, as every distance is checked against the ring before it
// is used. A match that runs past `count` is finished by the next call.
// finish clears the decoder's tables once the stream is done with.
//
// The ring holds the last 65,536 bytes: the byte `distance` back from
// offset p is at (p - distance) mod 65,536, where a match that starts
// before the ring's start wraps to its end.
//
// Registers while decoding: EBP the range, EBX the code, ESI and ECX the
// probability table and index of the bit tree at hand; EAX and EDX are
// scratch. In real mode the ring is reached through ES, the stream
// through GS.
#if defined(BBSAD_REAL_MODE)
        .code16
#define RING %es:
#else
#define RING
#endif

        .set    top, 0x01000000                 // the range is normalised below this
        .set    ring_bytes, 0x10000

        // The probabilities, 11-bit, each starting at one half, and the
        // table of their rises: 5.6 KiB. The program's segment has no room
        // to spare for them, so there they borrow the start of the fire
        // field's storage (bbsad_fire_field), which is not in use before
        // the first frame; bbsad_lzma_finish clears it again.
        .set    probability_words, 6 * 12 + 4 * 64 + 115 + 16 + 2 * 274 + 0x300
        .set    scratch_bytes, 2 * probability_words + 2048 + 2 // whole dwords
#if defined(BBSAD_REAL_MODE)
        .set    probabilities, bbsad_fire_field
#else
        .bss
        .p2align 2
probabilities:
        .skip   scratch_bytes
#endif
        .set    is_match, probabilities         // by state
        .set    is_rep, is_match + 2 * 12
        .set    is_rep_g0, is_rep + 2 * 12
        .set    is_rep_g1, is_rep_g0 + 2 * 12
        .set    is_rep_g2, is_rep_g1 + 2 * 12
        .set    is_rep0_long, is_rep_g2 + 2 * 12
        .set    distance_slot, is_rep0_long + 2 * 12 // by length, 2 to 5 and more
        .set    distance_special, distance_slot + 2 * 4 * 64 // the low bits of distances 4 to 127
        .set    align_bits, distance_special + 2 * 115 // the low 4 bits of longer ones
        .set    match_length, align_bits + 2 * 16 // choice, choice 2, low 8, middle 8, high 256
        .set    rep_length, match_length + 2 * 274
        .set    literal, rep_length + 2 * 274
        .set    rise, probabilities + 2 * probability_words // (2048 - p) >> 5 by p

        .bss
range:          .skip   4
code:           .skip   4
rep0:           .skip   4                       // the last four distances, less one
rep1:           .skip   4
rep2:           .skip   4
rep3:           .skip   4
decoded:        .skip   4                       // bytes decoded before this call
input:          .skip   4                       // the next byte: its offset (real mode) or address
ring_base:      .skip   4                       // 0 in real mode
out:            .skip   4                       // the next byte's address in the ring
out_end:        .skip   4                       // where this call ends
tree_limit:     .skip   4
input_segment:  .skip   2
ring_segment:   .skip   2
pending:        .skip   2                       // of the last match, still to copy
state:          .skip   1
damaged:        .skip   1
padding:        .skip   2

        .section .rodata
        // The state after a literal, a match, a repeated match and a short
        // repeat, by the state before it.
after_literal:  .byte   0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 4, 5
after_match:    .byte   7, 7, 7, 7, 7, 7, 7, 10, 10, 10, 10, 10
after_rep:      .byte   8, 8, 8, 8, 8, 8, 8, 11, 11, 11, 11, 11
after_short_rep: .byte  9, 9, 9, 9, 9, 9, 9, 11, 11, 11, 11, 11
        // A reverse tree's value by the index it ends at: the bits below
        // the index's leading 1, the other way round (trees of 1 to 5 levels).
reversed = . - 1                                // the first index is 1
        .irp    levels, 0, 1, 2, 3, 4, 5
        .set    value, 0
        .rept   1 << \levels
        .set    bits, 0
        .set    rest, value
        .rept   \levels
        .set    bits, (bits << 1) | (rest & 1)
        .set    rest, rest >> 1
        .endr
        .byte   bits
        .set    value, value + 1
        .endr
        .endr

        .text

// The first half of a bit: normalise (the range takes another byte of the
// stream whenever it is below 2^24), then the bound for the probability at
// \p in EAX and the probability in EDX. Jumps to \one for a 1; falls
// through for a 0 with the bound still to become the range.
.macro  BOUND one, p:vararg
        cmpl    $top, %ebp
        jae     .Lnormal\@
        calll   take_byte
.Lnormal\@:
        movl    %ebp, %eax
        shrl    $11, %eax
        movzwl  \p, %edx
        imull   %edx, %eax
        cmpl    %eax, %ebx
        jae     \one
.endm

// A 0: the range shrinks to the bound, the probability rises by
// (2048 - p) >> 5, from a table.
.macro  ZERO p:vararg
        movl    %eax, %ebp
        movzbl  rise(%edx), %eax
        addw    %ax, \p
.endm

// A 1: the rest of the range, and the probability falls.
.macro  ONE p:vararg
        subl    %eax, %ebp
        subl    %eax, %ebx
        shrl    $5, %edx
        subw    %dx, \p
.endm

// Decodes one bit with the probability at \p: falls through for a 0 and
// jumps to \target for a 1. The 1 is handled out of line.
.macro  IF_ONE target, p:vararg
        BOUND   .Lone\@, \p
        ZERO    \p
        .subsection 1
.Lone\@:
        ONE     \p
        jmp     \target
        .subsection 0
.endm

// A bit tree at \p (indexed by ECX, from 1) until ECX reaches \limit; the
// value is then ECX - \limit.
.macro  TREE limit, p:vararg
.Ltree\@:
        BOUND   .Lone\@, \p
        ZERO    \p
        addl    %ecx, %ecx
        cmpl    \limit, %ecx
        jb      .Ltree\@
        jmp     .Lend\@
.Lone\@:
        ONE     \p
        leal    1(%ecx,%ecx), %ecx
        cmpl    \limit, %ecx
        jb      .Ltree\@
.Lend\@:
.endm

// The bytes decoded since the stream's start, into EAX.
.macro  BYTES_SO_FAR
        movl    out, %eax
        subl    ring_base, %eax
        addl    decoded, %eax
.endm

take_byte:
        shll    $8, %ebp
        shll    $8, %ebx
        movl    input, %eax
#if defined(BBSAD_REAL_MODE)
        movb    %gs:(%eax), %bl
        incw    %ax
        jnz     1f
        movw    %gs, %dx                        // on to the next 64 KiB
        addw    $0x1000, %dx
        movw    %dx, %gs
1:
#else
        movb    (%eax), %bl
        incl    %eax
#endif
        movl    %eax, input
        retl

// One bit with the probability at ESI, into CF, for the rarer decisions.
decode_bit:
        BOUND   1f, (%esi)
        ZERO    (%esi)                          // CF = 0
        retl
1:      ONE     (%esi)
        stc
        retl

// The bit tree at ESI, indexed by ECX from 1 until ECX reaches tree_limit.
tree:
        TREE    tree_limit, (%esi,%ecx,2)
        retl

        .globl  bbsad_lzma_start
        .type   bbsad_lzma_start, @function
bbsad_lzma_start:
        pushl   %edi
        movl    $probabilities, %edi
        movl    $probability_words, %ecx
        movw    $1024, %ax
        rep stosw %ax, %es:(%edi)
        movb    $64, %al                        // then the rises: 64 for p = 0, 63 for
        stosb   %al, %es:(%edi)                 // 1 to 32, and so on down to 0 for
        movb    $63, %al                        // 2017 to 2047 (and the byte after)
1:      movl    $32, %ecx
        rep stosb %al, %es:(%edi)
        decb    %al
        jns     1b
        xorl    %eax, %eax                      // the distances, the counts, the flags
        movl    $rep0, %edi
        movl    $(padding - rep0), %ecx
        rep stosb %al, %es:(%edi)
        movl    8(%esp), %eax                   // input
        movl    12(%esp), %edx                  // ring
#if defined(BBSAD_REAL_MODE)
        movl    %eax, %ecx
        shrl    $4, %ecx
        movw    %cx, input_segment
        andl    $15, %eax
        movw    %dx, ring_segment
        xorl    %edx, %edx
#endif
        movl    %eax, input
        movl    %edx, ring_base
        orl     $-1, %eax
        movl    %eax, range
        pushl   %ebx
        pushl   %ebp
#if defined(BBSAD_REAL_MODE)
        pushw   %gs
        movw    input_segment, %ax
        movw    %ax, %gs
#endif
        movl    $5, %ecx                        // a 0, then the code's four bytes
1:      calll   take_byte
        decl    %ecx
        jnz     1b
        movl    %ebx, code
#if defined(BBSAD_REAL_MODE)
        movw    %gs, input_segment
        popw    %gs
#endif
        popl    %ebp
        popl    %ebx
        popl    %edi
        retl
        .size   bbsad_lzma_start, . - bbsad_lzma_start

        .globl  bbsad_lzma_finish
        .type   bbsad_lzma_finish, @function
bbsad_lzma_finish:
        pushl   %edi
        movl    $probabilities, %edi
        movl    $scratch_bytes / 4, %ecx
        xorl    %eax, %eax
        rep stosl %eax, %es:(%edi)
        popl    %edi
        retl
        .size   bbsad_lzma_finish, . - bbsad_lzma_finish

        .globl  bbsad_lzma_decode
        .type   bbsad_lzma_decode, @function
bbsad_lzma_decode:
        pushl   %ebp
        pushl   %edi
        pushl   %esi
        pushl   %ebx
        movl    20(%esp), %eax                  // count
#if defined(BBSAD_REAL_MODE)
        pushw   %es
        pushw   %gs
        movw    ring_segment, %dx
        movw    %dx, %es
        movw    input_segment, %dx
        movw    %dx, %gs
#endif
        movl    ring_base, %edx
        movl    %edx, out
        addl    %edx, %eax
        movl    %eax, out_end
        movl    range, %ebp
        movl    code, %ebx
        cmpb    $0, damaged
        jne     fill_with_zeros
        movzwl  pending, %ecx                   // the rest of the last call's match
        movw    $0, pending
        testl   %ecx, %ecx
        jnz     copy_match
symbol:
        movzbl  state, %edi
        IF_ONE  match, is_match(,%edi,2)

        // A literal: eight bits in a tree; after a match, the byte at the
        // last distance guides the bits until one differs from it.
        movl    $1, %ecx
        cmpl    $7, %edi
        jae     matched_literal
plain_literal:
        // CL is the byte so far behind a leading 1, which leaves it (CF)
        // when the eighth bit comes in.
        BOUND   1f, literal(,%ecx,2)
        ZERO    literal(,%ecx,2)
        addb    %cl, %cl
        jnc     plain_literal
        jmp     literal_done
1:      ONE     literal(,%ecx,2)
        addb    %cl, %cl
        incb    %cl
        jnc     plain_literal
literal_done:
        movzbl  state, %edi
        movb    after_literal(%edi), %al
        movb    %al, state
put_byte:                                       // CL
        movl    out, %edx
        movb    %cl, RING(%edx)
        incl    %edx
        movl    %edx, out
        cmpl    out_end, %edx
        jne     symbol
        jmp     finished

matched_literal:
        calll   last_distance_byte
        movzbl  RING(%eax), %edi
matched_bit:
        addl    %edi, %edi                      // the match byte's next bit is now bit 8
        movl    %edi, %esi
        andl    $0x100, %esi
        addl    %ecx, %esi
        IF_ONE  matched_one, literal + 0x200(,%esi,2)
        testl   $0x100, %edi
        jnz     1f                              // a 0 where the match byte has a 1
        addb    %cl, %cl
        jnc     matched_bit
        jmp     literal_done
1:      addb    %cl, %cl
        jnc     plain_literal
        jmp     literal_done
matched_one:
        testl   $0x100, %edi
        jz      1f
        addb    %cl, %cl
        incb    %cl
        jnc     matched_bit
        jmp     literal_done
1:      addb    %cl, %cl
        incb    %cl
        jnc     plain_literal
        jmp     literal_done

match:
        IF_ONE  repeated_match, is_rep(,%edi,2)
        movl    rep2, %eax                      // a new distance: the older ones move on
        movl    %eax, rep3
        movl    rep1, %eax
        movl    %eax, rep2
        movl    rep0, %eax
        movl    %eax, rep1
        movb    after_match(%edi), %al
        movb    %al, state
        movl    $match_length, %esi
        calll   decode_length
        pushl   %ecx
        calll   decode_distance
        popl    %ecx
        movl    %edi, rep0
        BYTES_SO_FAR
        cmpl    %eax, %edi                      // also the end marker, 0xFFFFFFFF
        jae     stream_damaged
        cmpl    $ring_bytes, %edi
        jae     stream_damaged
        addl    $2, %ecx
        jmp     copy_match

repeated_match:
        BYTES_SO_FAR
        testl   %eax, %eax
        jz      stream_damaged
        leal    is_rep_g0(,%edi,2), %esi
        calll   decode_bit
        jc      older_distance
        leal    is_rep0_long(,%edi,2), %esi
        calll   decode_bit
        jc      repeat_length
        movb    after_short_rep(%edi), %al      // one byte at the last distance
        movb    %al, state
        calll   last_distance_byte
        movb    RING(%eax), %cl
        jmp     put_byte
older_distance:
        leal    is_rep_g1(,%edi,2), %esi
        calll   decode_bit
        jc      1f
        movl    rep1, %eax
        jmp     3f
1:      leal    is_rep_g2(,%edi,2), %esi
        calll   decode_bit
        movl    rep2, %eax
        jnc     2f
        movl    rep3, %eax
        movl    rep2, %edx
        movl    %edx, rep3
2:      movl    rep1, %edx
        movl    %edx, rep2
3:      movl    rep0, %edx
        movl    %edx, rep1
        movl    %eax, rep0
repeat_length:
        movb    after_rep(%edi), %al
        movb    %al, state
        movl    $rep_length, %esi
        calll   decode_length
        addl    $2, %ecx

// The match's ECX bytes, from the last distance, up to the end of this
// call; the rest waits for the next.
copy_match:
        movl    out, %edi
        leal    (%edi,%ecx), %eax
        cmpl    out_end, %eax
        jbe     1f
        movl    out_end, %eax
        subl    %edi, %eax                      // what this call still takes
        subl    %eax, %ecx
        movw    %cx, pending
        movl    %eax, %ecx
        movl    out_end, %eax
1:      movl    %eax, out
        movl    %edi, %esi
        subl    rep0, %esi
        decl    %esi
        cmpl    ring_base, %esi
        jl      wrapped_copy                    // the source starts before the ring's start
        movl    rep0, %eax
        cmpl    $3, %eax
        jb      near_copy
        movl    %ecx, %eax                      // 4 bytes or more back: 32 bits a move
        shrl    $2, %ecx
        rep movsl RING(%esi), %es:(%edi)
        andl    $3, %eax
        movl    %eax, %ecx
        rep movsb RING(%esi), %es:(%edi)
copied:                                         // EDI: out
        cmpl    out_end, %edi
        jne     symbol
        jmp     finished
near_copy:
        testl   %eax, %eax
        jnz     2f
        movzbl  RING(%esi), %eax                // 1 back: a run of one byte
        imull   $0x01010101, %eax, %eax
        movl    %ecx, %edx
        shrl    $2, %ecx
        rep stosl %eax, %es:(%edi)
        movl    %edx, %ecx
        andl    $3, %ecx
        rep stosb %al, %es:(%edi)
        jmp     copied
2:      rep movsb RING(%esi), %es:(%edi)
        jmp     copied
wrapped_copy:
        addl    $ring_bytes, %esi
        movl    ring_base, %edx
        leal    ring_bytes(%edx), %eax
        subl    %esi, %eax                      // what the source has before the ring's end
        cmpl    %eax, %ecx
        jbe     2b
        subl    %eax, %ecx
        xchgl   %eax, %ecx
        rep movsb RING(%esi), %es:(%edi)
        movl    %eax, %ecx
        movl    %edx, %esi
        jmp     2b

stream_damaged:
        movb    $1, damaged
fill_with_zeros:
        movl    out_end, %ecx
        movl    out, %edi
        movl    %ecx, out
        subl    %edi, %ecx
        xorl    %eax, %eax
        rep stosb %al, %es:(%edi)

finished:
        movl    %ebp, range
        movl    %ebx, code
        BYTES_SO_FAR
        movl    %eax, decoded
        movzbl  damaged, %eax
#if defined(BBSAD_REAL_MODE)
        movw    %gs, input_segment
        popw    %gs
        popw    %es
#endif
        popl    %ebx
        popl    %esi
        popl    %edi
        popl    %ebp
        retl
        .size   bbsad_lzma_decode, . - bbsad_lzma_decode

// The address of the byte at the last distance, into EAX.
last_distance_byte:
        movl    out, %eax
        subl    ring_base, %eax
        subl    rep0, %eax
        decl    %eax
        movzwl  %ax, %eax
        addl    ring_base, %eax
        retl

// A length, less 2, from the tables at ESI, into ECX: 0 to 7, 8 to 15 or
// 16 to 271. Keeps EDI.
decode_length:
        movl    $1, %ecx
        IF_ONE  1f, (%esi)
        addl    $4, %esi
        jmp     low_tree
1:      addl    $2, %esi
        calll   decode_bit
        jc      2f
        addl    $18, %esi
        calll   low_tree
        addl    $8, %ecx
        retl
2:      TREE    $256, 34(%esi,%ecx,2)
        subl    $256 - 16, %ecx
        retl

// A tree of three levels at ESI, into ECX.
low_tree:
        TREE    $8, (%esi,%ecx,2)
        subl    $8, %ecx
        retl

// A distance, less 1, for the length less 2 in ECX, into EDI.
decode_distance:
        cmpl    $3, %ecx
        jbe     1f
        movl    $3, %ecx
1:      shll    $7, %ecx
        leal    distance_slot(%ecx), %esi
        movl    $1, %ecx
        TREE    $64, (%esi,%ecx,2)
        subl    $64, %ecx                       // the slot: its two top bits and their place
        movl    %ecx, %edi
        cmpl    $4, %ecx
        jb      3f
        andl    $1, %edi
        orl     $2, %edi
        movl    %ecx, %edx
        shrl    $1, %ecx
        decl    %ecx                            // the bits below the top two
        shll    %cl, %edi
        cmpl    $14, %edx
        jae     2f
        // Up to 127: all low bits from trees of their own, side by side,
        // at distance_special + (distance - slot).
        movl    %edi, %eax
        subl    %edx, %eax
        leal    distance_special(%eax,%eax), %esi
        jmp     4f
2:      subl    $4, %ecx                        // direct bits, then four from a tree
        pushl   %edi
        orl     $-1, %edi                       // the bits, inverted: CF is a 0
5:      cmpl    $top, %ebp
        jae     6f
        calll   take_byte
6:      shrl    $1, %ebp
        subl    %ebp, %ebx
        jnc     7f
        addl    %ebp, %ebx                      // a 0: the code back, CF = 1 again
7:      adcl    %edi, %edi
        decl    %ecx
        jnz     5b
        notl    %edi
        movl    %edi, %eax
        popl    %edi
        shll    $4, %eax
        addl    %eax, %edi
        movl    $align_bits, %esi
        movl    $4, %ecx
4:      calll   reverse_tree
        addl    %eax, %edi
3:      retl

// A bit tree of ECX levels at ESI read least significant bit first, into
// EAX: a plain tree, whose index then holds the bits the other way round.
reverse_tree:
        movl    $1, %eax
        shll    %cl, %eax
        movl    %eax, tree_limit
        movl    $1, %ecx
        calll   tree
        movzbl  reversed(%ecx), %eax
        retl

        .section .note.GNU-stack, "", @progbits
