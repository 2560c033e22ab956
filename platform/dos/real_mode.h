#pragma once

#include <cstdint>

// Real-mode primitives for the DOS program: port I/O, far pointers, and the
// BIOS video and DOS software interrupts. The C++ code runs with
// CS = DS = ES = SS (the load segment) and 32-bit pointers that are offsets
// from it; anything here that moves a segment register puts it back before
// C++ code runs again.
namespace bbsad::dos {

inline std::uint8_t read_port(std::uint16_t port) {
  std::uint8_t value;
  asm volatile("inb %1, %0" : "=a"(value) : "Nd"(port));
  return value;
}

inline void write_port(std::uint16_t port, std::uint8_t value) {
  asm volatile("outb %0, %1" : : "a"(value), "Nd"(port));
}

struct FarPointer {
  std::uint16_t segment;
  std::uint16_t offset;  // 0..15
};

// Any pointer, into near data or into the picture beyond the first 64 KiB,
// as segment:offset with the smallest offset, so that up to 65,520 bytes
// (65,536 when the pointer is 16-byte aligned) follow it in that segment.
inline FarPointer far_pointer(const void* pointer) {
  std::uint16_t load_segment;
  asm("mov %%cs, %0" : "=r"(load_segment));
  const auto linear = reinterpret_cast<std::uintptr_t>(pointer);
  return {static_cast<std::uint16_t>(load_segment + (linear >> 4)),
          static_cast<std::uint16_t>(linear & 15)};
}

// A linear address in conventional memory as segment:offset with the
// smallest offset, for data beyond the program's own segment.
inline FarPointer linear_far_pointer(std::uint32_t linear) {
  return {static_cast<std::uint16_t>(linear >> 4), static_cast<std::uint16_t>(linear & 15)};
}

inline std::uint32_t linear_address(FarPointer pointer) {
  return (std::uint32_t{pointer.segment} << 4) + pointer.offset;
}

// Bytes from any segment:offset to any other, one at a time and ascending,
// so that a target just past the source repeats the source's bytes. Neither
// may run past the end of its segment.
inline void copy_bytes(FarPointer from, FarPointer to, std::uint16_t count) {
  std::uint16_t source_offset = from.offset;
  std::uint16_t target_offset = to.offset;
  asm volatile(
      "pushw %%ds\n\t"
      "pushw %%es\n\t"
      "mov %w[source_segment], %%ds\n\t"
      "mov %w[target_segment], %%es\n\t"
      "rep movsb %%ds:(%%si), %%es:(%%di)\n\t"
      "popw %%es\n\t"
      "popw %%ds"
      : "+S"(source_offset), "+D"(target_offset), "+c"(count)
      : [source_segment] "r"(from.segment), [target_segment] "r"(to.segment)
      : "memory");
}

// 32-bit stores of one value, ascending.
inline void fill_words(FarPointer to, std::uint32_t value, std::uint16_t word_count) {
  std::uint16_t target_offset = to.offset;
  asm volatile(
      "pushw %%es\n\t"
      "mov %w[target_segment], %%es\n\t"
      "rep stosl %%eax, %%es:(%%di)\n\t"
      "popw %%es"
      : "+D"(target_offset), "+c"(word_count)
      : "a"(value), [target_segment] "r"(to.segment)
      : "memory");
}

inline std::uint8_t read_far_byte(FarPointer from) {
  std::uint8_t value;
  asm volatile("mov %w1, %%fs\n\tmovb %%fs:(%2), %0"
               : "=q"(value)
               : "r"(from.segment), "r"(std::uint32_t{from.offset})
               : "memory");
  return value;
}

// INT 10h with AX, BX and DX; returns AX. Video BIOSes are known to clobber
// more than they document (upper register halves, SI, DI, BP), so every
// general register is saved around the call.
inline std::uint16_t video_bios(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t dx = 0) {
  std::uint32_t eax = ax;
  std::uint32_t ebx = bx;
  std::uint32_t edx = dx;
  asm volatile(
      "pushl %%ebp\n\t"
      "pushl %%esi\n\t"
      "pushl %%edi\n\t"
      "int $0x10\n\t"
      "popl %%edi\n\t"
      "popl %%esi\n\t"
      "popl %%ebp"
      : "+a"(eax), "+b"(ebx), "+d"(edx)
      :
      : "ecx", "memory", "cc");
  return static_cast<std::uint16_t>(eax);
}

// INT 10h AX=4F01h: the VBE mode information of a mode, 256 bytes written
// to ES:DI, a block in near data (ES is the load segment). Returns AX.
inline std::uint16_t vbe_mode_information(std::uint16_t mode, std::uint8_t* block) {
  std::uint32_t eax = 0x4F01;
  std::uint32_t ecx = mode;
  auto edi = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(block));
  asm volatile(
      "pushl %%ebp\n\t"
      "pushl %%esi\n\t"
      "int $0x10\n\t"
      "popl %%esi\n\t"
      "popl %%ebp"
      : "+a"(eax), "+c"(ecx), "+D"(edi)
      :
      : "ebx", "edx", "memory", "cc");
  return static_cast<std::uint16_t>(eax);
}

// INT 21h AH=40h on handle 1: text to standard output, which the DOS command
// line can redirect to a file.
inline void write_standard_output(const char* text, std::uint16_t length) {
  const FarPointer buffer = far_pointer(text);
  std::uint32_t eax = 0x4000;
  asm volatile(
      "pushw %%ds\n\t"
      "mov %w[segment], %%ds\n\t"
      "int $0x21\n\t"
      "popw %%ds"
      : "+a"(eax)
      : "b"(std::uint32_t{1}), "c"(std::uint32_t{length}),
        "d"(std::uint32_t{buffer.offset}), [segment] "r"(buffer.segment)
      : "memory", "cc");
}

// 32-bit moves, ascending, from any source pointer to segment:offset. The
// source must leave room for all of them in its segment (see far_pointer);
// the offsets run in 16 bits, as the segments are real-mode 64 KiB ones.
inline void copy_words_to_segment(std::uint16_t segment, std::uint16_t offset, const void* source,
                                  std::uint16_t word_count) {
  const FarPointer from = far_pointer(source);
  std::uint16_t source_offset = from.offset;
  asm volatile(
      "pushw %%ds\n\t"
      "pushw %%es\n\t"
      "mov %w[source_segment], %%ds\n\t"
      "mov %w[target_segment], %%es\n\t"
      "rep movsl %%ds:(%%si), %%es:(%%di)\n\t"
      "popw %%es\n\t"
      "popw %%ds"
      : "+S"(source_offset), "+D"(offset), "+c"(word_count)
      : [source_segment] "r"(from.segment), [target_segment] "r"(segment)
      : "memory");
}

}  // namespace bbsad::dos
