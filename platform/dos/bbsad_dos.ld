/* BBSAD.EXE's code image, at offsets from its own segment, which DOS
   loads just past the picture (the EXE carries the picture first). The
   first 64 KiB hold the code, the near data and the stack, all reached
   through CS = DS = SS; the picture's pieces are decompressed into the
   64 KiB after them. The zero-initialised data is not stored: the startup
   code clears it. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

stack_size = 4096;

SECTIONS
{
  . = 0;
  .text : {
    KEEP(*(.startup))
    *(.text .text.*)
  }
  .rodata : { *(.rodata .rodata.*) }
  .init_array : {
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array))
    __init_array_end = .;
  }
  .data : { *(.data .data.*) }
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    __bss_end = .;
  }
  .stack (NOLOAD) : ALIGN(16) {
    . += stack_size;
    __stack_top = .;
  }
  /* The stack pointer works in 16 bits here: a push must never wrap. */
  ASSERT(__stack_top <= 0xFFF0, "code, near data and stack do not fit the first 64 KiB")

  bbsad_decompression_buffer = 0x10000;
  __image_end = 0x20000;

  /DISCARD/ : {
    *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr)
    *(.fini_array .fini_array.*) *(.dtors .dtors.*)
  }
}
