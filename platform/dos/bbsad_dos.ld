/* BBSAD.EXE's memory image, at offsets from the load segment. The first
   64 KiB hold the code, the near data and the stack, all reached through
   CS = DS = SS; the picture comes after them and is read through a segment
   register of its own. Zero-initialised data is stored in the image, so
   nothing clears it at run time. */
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
  .data (TYPE = SHT_PROGBITS) : {
    *(.data .data.*)
    *(.bss .bss.*)
    *(COMMON)
  }
  .stack (NOLOAD) : ALIGN(16) {
    . += stack_size;
    __stack_top = .;
  }
  /* The stack pointer works in 16 bits here: a push must never wrap. */
  ASSERT(__stack_top <= 0xFFF0, "code, near data and stack do not fit the first 64 KiB")

  /* Picture pieces start on a 64 KiB boundary of their own, so each one's
     segment:offset has offset 0 and a whole piece fits its segment. */
  .picture 0x10000 : { *(.picture) }
  __image_end = .;

  /DISCARD/ : {
    *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr)
    *(.fini_array .fini_array.*) *(.dtors .dtors.*)
  }
}
