// The C library's block functions, which the compiler may call for any copy
// or fill (and the fire's rise calls memmove). Near data only: DS = ES, and
// the 32-bit offsets stay below 64 KiB.
#include <cstddef>
#include <cstdint>

extern "C" {

void* memcpy(void* target, const void* source, std::size_t count) {
  void* to = target;
  asm volatile("rep movsb %%ds:(%%esi), %%es:(%%edi)"
               : "+D"(to), "+S"(source), "+c"(count)
               :
               : "memory");
  return target;
}

// A forward copy is safe whenever the target lies below the source, and then
// it moves four bytes at a time: each 32-bit move reads all its bytes before
// writing any. Otherwise the copy runs backwards, byte by byte.
void* memmove(void* target, const void* source, std::size_t count) {
  const auto to = reinterpret_cast<std::uintptr_t>(target);
  const auto from = reinterpret_cast<std::uintptr_t>(source);
  if (to <= from || to >= from + count) {
    std::size_t words = count / 4;
    std::size_t bytes = count % 4;
    void* t = target;
    asm volatile(
        "rep movsl %%ds:(%%esi), %%es:(%%edi)\n\t"
        "mov %[bytes], %%ecx\n\t"
        "rep movsb %%ds:(%%esi), %%es:(%%edi)"
        : "+D"(t), "+S"(source), "+c"(words)
        : [bytes] "r"(bytes)
        : "memory");
  } else {
    void* t = static_cast<std::uint8_t*>(target) + count - 1;
    const void* s = static_cast<const std::uint8_t*>(source) + count - 1;
    asm volatile(
        "std\n\t"
        "rep movsb %%ds:(%%esi), %%es:(%%edi)\n\t"
        "cld"
        : "+D"(t), "+S"(s), "+c"(count)
        :
        : "memory");
  }
  return target;
}

void* memset(void* target, int value, std::size_t count) {
  void* to = target;
  asm volatile("rep stosb %%al, %%es:(%%edi)" : "+D"(to), "+c"(count) : "a"(value) : "memory");
  return target;
}

}  // extern "C"
