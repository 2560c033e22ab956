# Shell functions for checking a video against the headless screens, sourced
# by the tests that make or keep videos. The caller sets $work (a scratch
# folder) and $tests (this folder).

probe() {  # codec, pixel format, size, rate and counted frames of a video
  ffprobe -v error -count_frames -select_streams v:0 -of csv=p=0 \
    -show_entries stream=codec_name,pix_fmt,width,height,r_frame_rate,nb_read_frames "$1"
}

# Decodes video frame $2 (counted from 0) of $1 as RGB at $3 pixels per
# screen pixel, and compares it with the indexed PNG $4 within what the
# codec loses.
matches() {
  ffmpeg -y -v error -i "$1" -vf "select=eq(n\,$2),scale=iw/$3:ih/$3:flags=neighbor" -frames:v 1 \
    -pix_fmt rgb24 -f rawvideo "$work/decoded.rgb" &&
  python3 - "$work/decoded.rgb" "$4" "$tests" <<'PY'
import sys
sys.path.insert(0, sys.argv[3])
import picture_checks
decoded = open(sys.argv[1], "rb").read()
_, _, palette, indices = picture_checks.read_indexed_png(sys.argv[2])
wanted = bytes(v for i in indices for v in palette[3 * i:3 * i + 3])
differences = [abs(a - b) for a, b in zip(decoded, wanted)]
assert len(decoded) == len(wanted), len(decoded)
mean = sum(differences) / len(differences)
far = sum(d > 24 for d in differences) / len(differences)
assert mean < 1.5 and far < 0.002, f"mean difference {mean:.2f}, {100 * far:.2f}% far off"
PY
}
