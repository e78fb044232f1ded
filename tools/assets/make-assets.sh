#!/usr/bin/env bash
# Regenerates the pictures and the lock sound in Resources/.
# Needs: rsvg-convert (librsvg2-bin), ImageMagick's convert, sox with libsox-fmt-mp3,
# fonts-liberation2, fonts-dejavu-core, famfamfam-silk. The help texts in Resources/*.txt are written by hand.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=${1:-"$here/../../Resources"}
silk=/usr/share/icons/silk/16x16

for tool in rsvg-convert convert sox base64 fc-list; do
    command -v "$tool" >/dev/null || { echo "make-assets: $tool is missing" >&2; exit 1; }
done
for face in "Liberation Sans" "DejaVu Sans"; do
    [[ -n $(fc-list "$face") ]] || { echo "make-assets: font $face is missing" >&2; exit 1; }
done
[[ -d $silk ]] || { echo "make-assets: $silk is missing (package famfamfam-silk)" >&2; exit 1; }

mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shellcheck source=art.sh
source "$here/art.sh"

# -strip drops the timestamps, so an unchanged picture regenerates byte for byte.
png() { convert "$1" -strip "PNG32:$2"; }
svg() { rsvg-convert "$1" -o "$2"; }

# --- toolbar icons: silk at double size, nearest neighbour keeps the pixel art crisp ---
declare -A icons=(
    [page_add]=page_add [page_edit]=page_edit [page_delete]=page_delete [help]=help
    [database_refresh]=database_refresh [database_save]=database_save [world]=world
    [lock_go]=lock_go [thequitbutton]=door_out [table_import]=table_go
    [export_excel]=page_excel [change_password]=key
)
for name in "${!icons[@]}"; do
    convert "$silk/${icons[$name]}.png" -filter point -resize 200% -strip "PNG32:$out/$name.png"
done

# --- logo, login backdrop, clipboard pictures, banner ---
logo_svg >"$work/logo.svg"
svg "$work/logo.svg" "$work/logo.png"
png "$work/logo.png" "$out/Tessary-SMALL.png"

screen_svg >"$work/screen.svg"
svg "$work/screen.svg" "$work/screen.png"
convert "$work/screen.png" -background white -alpha remove -alpha off -strip "PNG24:$out/TESSARY-SCREEN.png"

clipboard_svg no >"$work/cbu.svg"
clipboard_svg yes >"$work/cbt.svg"
svg "$work/cbu.svg" "$work/cbu.png"
svg "$work/cbt.svg" "$work/cbt.png"
png "$work/cbu.png" "$out/cb-unticked.png"
png "$work/cbt.png" "$out/cb-ticked.png"

banner_svg >"$work/banner.svg"
svg "$work/banner.svg" "$work/banner.png"
convert "$work/banner.png" -background white -alpha remove -alpha off -strip -quality 92 \
    -sampling-factor 4:4:4 "$out/didyouknow.jpg"

# --- tips of the day ---
# The tips show some toolbar icons at triple size so the user can spot the button.
for icon in world lock_go database_save database_refresh page_excel table_go key door_out page_delete; do
    convert "$silk/$icon.png" -filter point -resize 300% -strip "PNG32:$work/silk3_$icon.png"
done
export TIP_WORK=$work
n=0
while IFS= read -r line; do
    [[ -z $line || $line == \#* ]] && continue
    n=$((n + 1))
    tip_svg "$n" "$line" >"$work/tip$n.svg"
    svg "$work/tip$n.svg" "$work/tip$n.png"
    convert "$work/tip$n.png" -background white -alpha remove -alpha off \
        -dither None -colors 256 -strip "$out/tip$n.gif"
done <"$here/tips.txt"
if ((n != 17)); then
    echo "make-assets: tips.txt holds $n tips, the tips window shows 17" >&2
    exit 1
fi

# --- lock sound: the latch clicks, then the bolt lands with a short wooden tock and a faint ring ---
# -R keeps the noise the same on every run, -D keeps dither noise out of the silences.
tone() { sox -R -D -n -r 44100 -c 1 -b 16 "$@"; }
tone "$work/latch.wav" synth 0.012 noise gain -10 bandpass 4200 2500 fade l 0 0.012 0.011 gain -2
tone "$work/bolt.wav" synth 0.020 noise gain -10 bandpass 1800 1600 fade l 0 0.020 0.019
tone "$work/tock.wav" synth 0.050 sine 320 fade l 0 0.050 0.048 gain -9
tone "$work/ring.wav" synth 0.070 sine 2900 fade l 0 0.070 0.069 gain -24
tone "$work/gap.wav" trim 0 0.080
sox -D -m "$work/bolt.wav" "$work/tock.wav" "$work/ring.wav" "$work/thud.wav"
sox -D "$work/latch.wav" "$work/gap.wav" "$work/thud.wav" "$work/lock.wav" pad 0.005 0.1 norm -3
sox "$work/lock.wav" -C 128 "$out/lock.mp3"

echo "make-assets: wrote $(find "$out" -maxdepth 1 -type f \( -name '*.png' -o -name '*.gif' -o -name '*.jpg' -o -name '*.mp3' \) | wc -l) files to $out"
