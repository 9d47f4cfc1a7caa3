#!/usr/bin/env bash
# Writes the seed files of tests/fuzz/corpus/ again: tiny containers from sox,
# then every metadata chunk, application chunk, property list, archive and
# raw block through our own writers (brev_fuzz_seed_writer).
# Usage: tests/fuzz/make-seeds.sh [build-dir]   (default: build)
# Reproducers kept in the corpus (files named crash-*, leak-*, timeout-*,
# oom-*) are left alone.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:-$root/build}"
cmake --build "$build" --target brev_fuzz_seed_writer >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# 80 frames at 8 kHz: a few hundred bytes each.
synth=(synth 0.01 sine 440 vol 0.5)
sox -n -r 8000 -c 1 -b 16 -e signed-integer "$work/s16.wav" "${synth[@]}"
sox -n -r 8000 -c 2 -b 8 -e unsigned-integer "$work/u8.wav" "${synth[@]}"
sox -n -r 8000 -c 1 -b 32 -e floating-point "$work/f32.wav" "${synth[@]}"
sox -n -r 8000 -c 2 -b 16 -e signed-integer "$work/s16.aiff" "${synth[@]}"
sox -n -r 8000 -c 1 -b 24 -e signed-integer -t aifc "$work/s24.aifc" "${synth[@]}"
sox -n -r 8000 -c 2 -b 16 -e signed-integer "$work/s16.caf" "${synth[@]}"
sox -n -r 8000 -c 1 -b 32 -e floating-point "$work/f32.caf" "${synth[@]}"
# 44.1 kHz for the older disc image and the project entries' file.
sox -n -r 44100 -c 1 -b 16 -e signed-integer "$work/disc.aiff" synth 4410s sine 440 vol 0.5
sox -n -r 44100 -c 2 -b 16 -e signed-integer "$work/a.wav" synth 4410s sine 440 vol 0.5
if command -v lame >/dev/null; then
  sox -n -r 8000 -c 1 -b 16 "$work/tone.wav" synth 0.1 sine 440 vol 0.5
  lame --quiet -b 8 --tt Song --ta Band --tl Album --ty 2024 --tc note --add-id3v2 "$work/tone.wav" "$work/tagged.mp3"
  sox -n -r 44100 -c 2 -b 16 "$work/stereo.wav" synth 0.05 sine 440 sine 660 vol 0.5
  lame --quiet -b 32 "$work/stereo.wav" "$work/stereo.mp3"
fi

shopt -s nullglob
for d in "$here"/corpus/*/; do
  find "$d" -maxdepth 1 -type f ! -name 'crash-*' ! -name 'leak-*' ! -name 'timeout-*' ! -name 'oom-*' -delete
done
"$build/tests/fuzz/brev_fuzz_seed_writer" "$work" "$here/corpus"
# The decoder's three kinds, 0.05 s at 8 kHz (ALAC at 16 bits), tagged.
if command -v ffmpeg >/dev/null; then
  d="$here/corpus/decoded_audio_file"
  mkdir -p "$d"
  sox -n -r 8000 -c 2 -b 16 "$work/dec.wav" synth 0.05 sine 440 vol 0.5
  for kind in "aac.m4a:-c:a aac -b:a 16k" "alac.m4a:-c:a alac" "adts.aac:-c:a aac -b:a 16k -f adts -write_id3v2 1"; do
    # shellcheck disable=SC2086
    ffmpeg -v error -y -i "$work/dec.wav" ${kind#*:} -metadata title=Song -fflags +bitexact "$d/${kind%%:*}"
  done
  # A full-scale square wave, whose AAC decoding overshoots full scale, and
  # the two Ogg codecs the module decodes when libsndfile's reading misleads.
  sox -r 8000 -n -c 2 -b 16 "$work/loud.wav" synth 0.05 square 440 vol 1.0 2>/dev/null
  for kind in "loud.m4a:-c:a aac -b:a 16k" "loud.aac:-c:a aac -b:a 16k -f adts" "loud.ogg:-c:a libvorbis" \
              "loud.opus:-c:a libopus -b:a 16k"; do
    # shellcheck disable=SC2086
    ffmpeg -v error -y -i "$work/loud.wav" ${kind#*:} -fflags +bitexact "$d/${kind%%:*}"
  done
fi
# Project archives as another keyed archiver writes them, sound and damaged.
mkdir -p "$here/corpus/project_archive"
/usr/bin/python3 "$here/../project/write_archives.py" "$here/corpus/project_archive"
# Plug-in states, effect and chain presets, project packages (after the archives they use).
/usr/bin/python3 "$here/write_presets.py" "$here/corpus"
du -sh "$here/corpus"
