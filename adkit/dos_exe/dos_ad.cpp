/*
 * Builds a DOS advertisement EXE by putting a picture payload in front of the code of a
 * picture-less template. The template's header is read with read_mz_header, and the layout is
 * shifted by the payload's length in whole paragraphs. make_mz_header then writes the new header,
 * which is followed by the padded payload and the template's stored bytes.
 */
#include "adkit/dos_exe/dos_ad.h"

#include "adkit/dos_exe/mz_header.h"

namespace bbsad::dos {

DosAd make_dos_ad(const std::vector<std::uint8_t>& template_exe,
                  const std::vector<std::uint8_t>& payload) {
  DosAd ad;
  const ReadMz code = read_mz_header(template_exe.data(), template_exe.size());
  if (!code.error.empty()) {
    ad.error = "the template is " + code.error;
    return ad;
  }
  // In a template the code segment sits at the load segment. A nonzero offset means something
  // already lies before the code.
  if (code.layout.code_paragraphs != 0) {
    ad.error = "the template already carries a picture: it is an ad, not a template";
    return ad;
  }
  constexpr std::uint32_t paragraph = 16;
  // Rounded up to whole paragraphs, because code_paragraphs counts only those: a 100-byte payload
  // takes 7 paragraphs, or 112 bytes. The 16-bit header field caps the count at 0xFFFF.
  const auto payload_paragraphs =
      static_cast<std::uint32_t>((payload.size() + paragraph - 1) / paragraph);
  if (payload_paragraphs > 0xFFFF) {
    ad.error = "the picture's " + std::to_string(payload.size()) + " bytes do not fit an EXE";
    return ad;
  }
  ImageLayout layout = code.layout;
  layout.code_paragraphs = static_cast<std::uint16_t>(payload_paragraphs);
  layout.file_bytes += payload_paragraphs * paragraph;
  layout.memory_bytes += payload_paragraphs * paragraph;
  const MzHeader header = make_mz_header(layout);
  if (!header.error.empty()) {
    ad.error = header.error;
    return ad;
  }
  ad.exe.assign(header.bytes.begin(), header.bytes.end());
  ad.exe.insert(ad.exe.end(), payload.begin(), payload.end());
  // Zero-pads the payload up to its paragraph boundary, so the template's code starts exactly
  // where CS points.
  ad.exe.resize(mz_header_size + std::size_t{payload_paragraphs} * paragraph);
  ad.exe.insert(ad.exe.end(), template_exe.begin() + mz_header_size,
                template_exe.begin() + mz_header_size + code.layout.file_bytes);
  return ad;
}

}  // namespace bbsad::dos
