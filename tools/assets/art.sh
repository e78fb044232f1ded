# SVG drawings of the program's pictures, sourced by make-assets.sh.
# Every function writes one SVG document (or a fragment of one) to stdout.
# shellcheck shell=bash

# Brand colours, shared by every picture so they read as one family.
navy=#16324a
teal=#2b9fb8
mint=#9fe3dc
ink=#3a4958
font="Liberation Sans"

xml_escape() {
    printf '%s' "$1" | sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g'
}

# Width in pixels of one line of text, as FreeType sets it; the tips are checked against it.
text_width() {
    local face=$1 size=$2 text=$3
    convert -density 72 -font "$face" -pointsize "$size" label:"${text//%/%%}" -format '%w' info:
}

# Shield with a padlock, drawn in a 104 x 103 box. Needs shield_defs in the same document.
shield_defs() {
    cat <<EOF
    <linearGradient id="shieldLeft" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#4fd1c5"/><stop offset="1" stop-color="#1f8fa3"/>
    </linearGradient>
    <linearGradient id="shieldRight" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#2b9fb8"/><stop offset="1" stop-color="#165e86"/>
    </linearGradient>
    <linearGradient id="lockBody" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#ffffff"/><stop offset="1" stop-color="#e3eef4"/>
    </linearGradient>
    <filter id="shieldShadow" x="-20%" y="-20%" width="140%" height="140%">
      <feGaussianBlur in="SourceAlpha" stdDeviation="1.6"/>
      <feOffset dy="1.5"/>
      <feComponentTransfer><feFuncA type="linear" slope="0.35"/></feComponentTransfer>
      <feMerge><feMergeNode/><feMergeNode in="SourceGraphic"/></feMerge>
    </filter>
EOF
}

shield_art() {
    cat <<EOF
    <g filter="url(#shieldShadow)">
      <path d="M52 4 L90 16 Q93 17 93 20 L93 50 C93 75 76 91 52 99 C28 91 11 75 11 50 L11 20 Q11 17 14 16 Z" fill="url(#shieldLeft)"/>
      <path d="M52 4 L90 16 Q93 17 93 20 L93 50 C93 75 76 91 52 99 Z" fill="url(#shieldRight)"/>
      <path d="M52 9.5 L87.5 20.5 L87.5 50 C87.5 71.5 73 85.5 52 93 C31 85.5 16.5 71.5 16.5 50 L16.5 20.5 Z" fill="none" stroke="#ffffff" stroke-opacity="0.35" stroke-width="1.2"/>
      <path d="M40.5 46 V38.5 a11.5 11.5 0 0 1 23 0 V46" fill="none" stroke="#ffffff" stroke-width="6" stroke-linecap="round"/>
      <rect x="33" y="44" width="38" height="31" rx="5" fill="url(#lockBody)"/>
      <circle cx="52" cy="56.5" r="4.6" fill="#17577d"/>
      <path d="M49.6 58 L48.6 67 H55.4 L54.4 58 Z" fill="#17577d"/>
    </g>
EOF
}

logo_svg() {
    cat <<EOF
<svg xmlns="http://www.w3.org/2000/svg" width="104" height="103" viewBox="0 0 104 103">
  <defs>
$(shield_defs)
  </defs>
$(shield_art)
</svg>
EOF
}

# Pointy-top hexagons, the tessellation behind the brand.
hex_pattern() {
    local id=$1
    cat <<EOF
    <pattern id="$id" width="34" height="58.89" patternUnits="userSpaceOnUse">
      <path d="M17 0 L34 9.81 L34 29.44 L17 39.26 L0 29.44 L0 9.81 Z M17 39.26 L17 58.89" fill="none" stroke="#ffffff" stroke-width="1"/>
    </pattern>
EOF
}

# 827 x 476 login backdrop. The card on the right stays light and calm because the login
# window puts its label, field, hint, message, version and buttons on it in system text.
screen_svg() {
    cat <<EOF
<svg xmlns="http://www.w3.org/2000/svg" width="827" height="476" viewBox="0 0 827 476">
  <defs>
$(shield_defs)
$(hex_pattern hex)
    <radialGradient id="bg" cx="0.28" cy="0.45" r="0.85">
      <stop offset="0" stop-color="#1d5678"/>
      <stop offset="0.55" stop-color="#123a5a"/>
      <stop offset="1" stop-color="#0a2138"/>
    </radialGradient>
    <linearGradient id="hexFade" x1="0" y1="0" x2="1" y2="0">
      <stop offset="0" stop-color="#ffffff" stop-opacity="0.08"/>
      <stop offset="0.45" stop-color="#ffffff" stop-opacity="0.035"/>
      <stop offset="0.62" stop-color="#ffffff" stop-opacity="0"/>
    </linearGradient>
    <mask id="hexMask"><rect width="827" height="476" fill="url(#hexFade)"/></mask>
    <radialGradient id="glow" cx="0.5" cy="0.5" r="0.5">
      <stop offset="0" stop-color="#4fd1c5" stop-opacity="0.32"/>
      <stop offset="1" stop-color="#4fd1c5" stop-opacity="0"/>
    </radialGradient>
    <linearGradient id="card" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#fbfcfd"/><stop offset="1" stop-color="#f0f4f7"/>
    </linearGradient>
    <linearGradient id="accent" x1="0" y1="0" x2="1" y2="0">
      <stop offset="0" stop-color="#4fd1c5"/><stop offset="1" stop-color="#1f6f99"/>
    </linearGradient>
    <filter id="cardShadow" x="-10%" y="-10%" width="120%" height="125%">
      <feGaussianBlur in="SourceAlpha" stdDeviation="9"/>
      <feOffset dy="6"/>
      <feComponentTransfer><feFuncA type="linear" slope="0.45"/></feComponentTransfer>
      <feMerge><feMergeNode/><feMergeNode in="SourceGraphic"/></feMerge>
    </filter>
  </defs>
  <rect width="827" height="476" fill="url(#bg)"/>
  <rect width="827" height="476" fill="url(#hex)" mask="url(#hexMask)"/>
  <circle cx="234" cy="178" r="150" fill="url(#glow)"/>
  <g transform="translate(161.2,104) scale(1.4)">
$(shield_art)
  </g>
  <text x="234" y="314" text-anchor="middle" font-family="$font" font-weight="bold" font-size="52" fill="#ffffff" letter-spacing="1">Tessary</text>
  <text x="234" y="346" text-anchor="middle" font-family="$font" font-size="17" fill="$mint" letter-spacing="0.5">Your passwords, kept in one place</text>
  <text x="234" y="448" text-anchor="middle" font-family="$font" font-size="11.5" fill="#ffffff" fill-opacity="0.5" letter-spacing="1.5">PASSWORDS  ·  TELEPHONE NUMBERS  ·  ENCRYPTED</text>

  <g filter="url(#cardShadow)">
    <rect x="468" y="132" width="344" height="330" rx="14" fill="url(#card)"/>
  </g>
  <rect x="468.5" y="132.5" width="343" height="329" rx="13.5" fill="none" stroke="#ffffff" stroke-opacity="0.9"/>
  <clipPath id="cardClip"><rect x="468" y="132" width="344" height="330" rx="14"/></clipPath>
  <rect x="468" y="132" width="344" height="5" fill="url(#accent)" clip-path="url(#cardClip)"/>
  <text x="498" y="183" font-family="$font" font-weight="bold" font-size="18" fill="$navy">Welcome back</text>
  <line x1="498" y1="292.5" x2="785" y2="292.5" stroke="#d8e1e8"/>
  <g font-family="$font" font-size="12.5" fill="#5b6b7b">
    <text x="520" y="318">Your entries are kept in one encrypted</text>
    <text x="520" y="334">file on this computer.</text>
    <text x="520" y="362">Lock Screen (Ctrl+L) brings you back</text>
    <text x="520" y="378">here whenever you step away.</text>
  </g>
  <g fill="$teal">
    <circle cx="505" cy="314" r="3.5"/>
    <circle cx="505" cy="358" r="3.5"/>
  </g>
</svg>
EOF
}

# 74 x 85 clipboard; the ticked look adds a green tick on the paper.
clipboard_svg() {
    local ticked=$1 tick=""
    if [[ $ticked == yes ]]; then
        tick='<path d="M20 47 L31 58 L55 30" fill="none" stroke="#ffffff" stroke-width="11" stroke-linecap="round" stroke-linejoin="round"/>
  <path d="M20 47 L31 58 L55 30" fill="none" stroke="#22a447" stroke-width="7" stroke-linecap="round" stroke-linejoin="round"/>'
    fi
    cat <<EOF
<svg xmlns="http://www.w3.org/2000/svg" width="74" height="85" viewBox="0 0 74 85">
  <defs>
    <linearGradient id="board" x1="0" y1="0" x2="1" y2="1">
      <stop offset="0" stop-color="#c8955c"/><stop offset="1" stop-color="#9a6535"/>
    </linearGradient>
    <linearGradient id="metal" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#eef1f4"/><stop offset="0.5" stop-color="#c3cbd3"/><stop offset="1" stop-color="#8c97a3"/>
    </linearGradient>
    <linearGradient id="paper" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#ffffff"/><stop offset="1" stop-color="#f3f6f9"/>
    </linearGradient>
    <filter id="drop" x="-20%" y="-20%" width="140%" height="140%">
      <feGaussianBlur in="SourceAlpha" stdDeviation="1.2"/><feOffset dy="1"/>
      <feComponentTransfer><feFuncA type="linear" slope="0.35"/></feComponentTransfer>
      <feMerge><feMergeNode/><feMergeNode in="SourceGraphic"/></feMerge>
    </filter>
  </defs>
  <g filter="url(#drop)">
    <rect x="6" y="9" width="62" height="73" rx="6" fill="url(#board)"/>
    <rect x="6.5" y="9.5" width="61" height="72" rx="5.5" fill="none" stroke="#6f4522" stroke-opacity="0.5"/>
  </g>
  <rect x="12" y="18" width="50" height="58" rx="1.5" fill="url(#paper)" filter="url(#drop)"/>
  $tick
  <path d="M27 13 Q27 9 31 9 H33 A4 4 0 0 1 41 9 H43 Q47 9 47 13 V19 Q47 21 45 21 H29 Q27 21 27 19 Z" fill="url(#metal)" filter="url(#drop)"/>
  <circle cx="37" cy="9" r="1.8" fill="#6b7682"/>
</svg>
EOF
}

# Light bulb in a 64 x 64 box.
bulb_defs() {
    cat <<EOF
    <radialGradient id="bulbGlass" cx="0.42" cy="0.38" r="0.65">
      <stop offset="0" stop-color="#fff6c4"/><stop offset="0.55" stop-color="#ffd84a"/><stop offset="1" stop-color="#f5b700"/>
    </radialGradient>
    <linearGradient id="bulbBase" x1="0" y1="0" x2="1" y2="0">
      <stop offset="0" stop-color="#8d98a3"/><stop offset="0.45" stop-color="#d5dbe1"/><stop offset="1" stop-color="#7d8893"/>
    </linearGradient>
EOF
}

bulb_art() {
    local rays=$1
    cat <<EOF
    <g stroke="$rays" stroke-width="3" stroke-linecap="round">
      <line x1="32" y1="-3" x2="32" y2="1"/>
      <line x1="8" y1="6" x2="11" y2="9"/><line x1="56" y1="6" x2="53" y2="9"/>
      <line x1="-1" y1="27" x2="3" y2="27"/><line x1="65" y1="27" x2="61" y2="27"/>
    </g>
    <path d="M32 6 C20 6 11.5 15 11.5 26 C11.5 33 15.5 38 19.5 42 C21.5 44 23 46 23 49.5 H41 C41 46 42.5 44 44.5 42 C48.5 38 52.5 33 52.5 26 C52.5 15 44 6 32 6 Z" fill="url(#bulbGlass)" stroke="#d99a00" stroke-width="1.2"/>
    <ellipse cx="24" cy="19" rx="4" ry="6.5" transform="rotate(30 24 19)" fill="#ffffff" fill-opacity="0.7"/>
    <path d="M27 47 V39 L29.5 35.5 L32 39 L34.5 35.5 L37 39 V47" fill="none" stroke="#c77d00" stroke-width="1.5" stroke-linejoin="round"/>
    <rect x="22.5" y="50" width="19" height="4.5" rx="2" fill="url(#bulbBase)"/>
    <rect x="23.5" y="55" width="17" height="4.5" rx="2" fill="url(#bulbBase)"/>
    <path d="M27 60 H37 Q37 63.5 32 63.5 Q27 63.5 27 60 Z" fill="#5f6b77"/>
EOF
}

# 560 x 121 banner above the tips.
banner_svg() {
    cat <<EOF
<svg xmlns="http://www.w3.org/2000/svg" width="560" height="121" viewBox="0 0 560 121">
  <defs>
$(bulb_defs)
$(hex_pattern hexB)
    <linearGradient id="bannerBg" x1="0" y1="0" x2="1" y2="1">
      <stop offset="0" stop-color="#1b5f88"/><stop offset="1" stop-color="#2aa9b0"/>
    </linearGradient>
    <linearGradient id="hexFadeB" x1="0" y1="0" x2="1" y2="0">
      <stop offset="0" stop-color="#ffffff" stop-opacity="0"/>
      <stop offset="0.55" stop-color="#ffffff" stop-opacity="0"/>
      <stop offset="1" stop-color="#ffffff" stop-opacity="0.12"/>
    </linearGradient>
    <mask id="hexMaskB"><rect width="560" height="121" fill="url(#hexFadeB)"/></mask>
    <radialGradient id="halo" cx="0.5" cy="0.5" r="0.5">
      <stop offset="0" stop-color="#fff3b0" stop-opacity="0.55"/>
      <stop offset="1" stop-color="#fff3b0" stop-opacity="0"/>
    </radialGradient>
  </defs>
  <rect width="560" height="121" fill="url(#bannerBg)"/>
  <rect width="560" height="121" fill="url(#hexB)" mask="url(#hexMaskB)"/>
  <circle cx="70" cy="60" r="52" fill="url(#halo)"/>
  <g transform="translate(40,26) scale(0.95)">
$(bulb_art "#fff3b0")
  </g>
  <text x="130" y="66" font-family="DejaVu Sans" font-weight="bold" font-size="38" fill="#ffffff">Did you know?</text>
  <text x="132" y="94" font-family="$font" font-size="16" fill="#dff7f4">A handy tip for getting more out of Tessary</text>
</svg>
EOF
}

# Glyphs of the tips, each in a 64 x 64 box.
glyph() {
    local name=$1
    case $name in
    world | lock_go | database_save | database_refresh | page_excel | table_go | key | door_out | page_delete)
        printf '<image x="8" y="8" width="48" height="48" xlink:href="data:image/png;base64,%s"/>\n' \
            "$(base64 -w0 "$TIP_WORK/silk3_$name.png")"
        ;;
    clipboard)
        printf '<image x="4" y="-2" width="56" height="68" xlink:href="data:image/png;base64,%s"/>\n' \
            "$(base64 -w0 "$TIP_WORK/cbt.png")"
        ;;
    shield)
        printf '<g transform="translate(0,1) scale(0.615)">%s</g>\n' "$(shield_art)"
        ;;
    bulb)
        bulb_art "$teal"
        ;;
    mouse)
        cat <<EOF
<rect x="14" y="4" width="32" height="54" rx="16" fill="#ffffff" stroke="$navy" stroke-width="3"/>
<path d="M30 5.5 V26 H15.5 V20 A14.5 14.5 0 0 1 30 5.5 Z" fill="$teal"/>
<path d="M30 5 V26 M15 26 H45" stroke="$navy" stroke-width="2.5"/>
<text x="47" y="17" font-family="$font" font-weight="bold" font-size="15" fill="$teal">2×</text>
EOF
        ;;
    textsize)
        cat <<EOF
<text x="4" y="52" font-family="$font" font-weight="bold" font-size="24" fill="$teal">A</text>
<text x="22" y="52" font-family="$font" font-weight="bold" font-size="46" fill="$navy">A</text>
<path d="M6 60 H58" stroke="$navy" stroke-opacity="0.25" stroke-width="2"/>
EOF
        ;;
    dice)
        cat <<EOF
<g transform="rotate(-12 32 32)">
  <rect x="10" y="10" width="44" height="44" rx="9" fill="#ffffff" stroke="$navy" stroke-width="3"/>
  <g fill="$teal"><circle cx="21.5" cy="21.5" r="4.3"/><circle cx="42.5" cy="21.5" r="4.3"/><circle cx="32" cy="32" r="4.3"/><circle cx="21.5" cy="42.5" r="4.3"/><circle cx="42.5" cy="42.5" r="4.3"/></g>
</g>
EOF
        ;;
    keypad)
        # Masked keys: digits here would read as the default master password, whatever the build sets.
        local x y i
        for i in 0 1 2 3; do
            x=$((4 + (i % 2) * 30))
            y=$((4 + (i / 2) * 30))
            cat <<EOF
<rect x="$x" y="$((y + 2))" width="26" height="26" rx="5" fill="#9fb3c2"/>
<rect x="$x" y="$y" width="26" height="25" rx="5" fill="#ffffff" stroke="#9fb3c2" stroke-width="1.5"/>
<circle cx="$((x + 13))" cy="$((y + 12))" r="5" fill="$navy"/>
EOF
        done
        ;;
    checkbox)
        cat <<EOF
<rect x="10" y="10" width="44" height="44" rx="8" fill="$teal"/>
<path d="M20 33 L28.5 41.5 L45 23" fill="none" stroke="#ffffff" stroke-width="6" stroke-linecap="round" stroke-linejoin="round"/>
EOF
        ;;
    count)
        cat <<EOF
<g fill="$navy" fill-opacity="0.85">
  <rect x="4" y="10" width="6" height="6" rx="1.5"/><rect x="14" y="11" width="30" height="4" rx="2"/>
  <rect x="4" y="24" width="6" height="6" rx="1.5"/><rect x="14" y="25" width="30" height="4" rx="2"/>
  <rect x="4" y="38" width="6" height="6" rx="1.5"/><rect x="14" y="39" width="22" height="4" rx="2"/>
</g>
<circle cx="46" cy="46" r="15" fill="$teal" stroke="#ffffff" stroke-width="3"/>
<text x="46" y="51.5" text-anchor="middle" font-family="$font" font-weight="bold" font-size="15" fill="#ffffff">42</text>
EOF
        ;;
    *)
        echo "art.sh: no glyph named $name" >&2
        return 1
        ;;
    esac
}

# 560 x 195 tip: a glyph on the left, the tip's title and up to four lines of text on the right,
# centred as a block. $2 is one line of tips.txt: glyph|title|line|line...
tip_svg() {
    local number=$1 glyph_name title
    local -a parts
    IFS='|' read -r -a parts <<<"$2"
    glyph_name=${parts[0]}
    local lines=$((${#parts[@]} - 2))
    if ((lines < 1 || lines > 4)); then
        echo "art.sh: tip $number has $lines lines of text, 1 to 4 fit" >&2
        return 1
    fi
    local widest=372 i w
    w=$(text_width Liberation-Sans-Bold 22 "${parts[1]}")
    if ((w > widest)); then
        echo "art.sh: the title of tip $number is $w pixels wide, $widest fit" >&2
        return 1
    fi
    for ((i = 2; i < ${#parts[@]}; i++)); do
        w=$(text_width Liberation-Sans 15.5 "${parts[i]}")
        if ((w > widest)); then
            echo "art.sh: line $((i - 1)) of tip $number is $w pixels wide, $widest fit: ${parts[i]}" >&2
            return 1
        fi
    done
    local art
    art=$(glyph "$glyph_name") || return 1
    # From the cap height of "TIP n" to the descenders of the last line.
    local block=$((75 + 23 * (lines - 1)))
    local top=$(((195 - block) / 2 + 9))
    title=$(xml_escape "${parts[1]}")
    local body="" y=$((top + 62))
    for ((i = 2; i < ${#parts[@]}; i++)); do
        body+="    <text x=\"168\" y=\"$y\">$(xml_escape "${parts[i]}")</text>"$'\n'
        y=$((y + 23))
    done
    cat <<EOF
<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="560" height="195" viewBox="0 0 560 195">
  <defs>
$(shield_defs)
$(bulb_defs)
    <linearGradient id="side" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#e9f6f6"/><stop offset="1" stop-color="#d9eef0"/>
    </linearGradient>
    <filter id="tileShadow" x="-20%" y="-20%" width="140%" height="140%">
      <feGaussianBlur in="SourceAlpha" stdDeviation="2.5"/><feOffset dy="2"/>
      <feComponentTransfer><feFuncA type="linear" slope="0.18"/></feComponentTransfer>
      <feMerge><feMergeNode/><feMergeNode in="SourceGraphic"/></feMerge>
    </filter>
  </defs>
  <rect width="560" height="195" fill="#ffffff"/>
  <rect width="146" height="195" fill="url(#side)"/>
  <rect x="0.5" y="0.5" width="559" height="194" fill="none" stroke="#c9d8e1"/>
  <circle cx="73" cy="97.5" r="48" fill="#ffffff" filter="url(#tileShadow)"/>
  <circle cx="73" cy="97.5" r="48" fill="none" stroke="$teal" stroke-opacity="0.35" stroke-width="2"/>
  <g transform="translate(41,65)">
$art
  </g>
  <text x="168" y="$top" font-family="$font" font-weight="bold" font-size="12" letter-spacing="2" fill="$teal">TIP $number</text>
  <text x="168" y="$((top + 29))" font-family="$font" font-weight="bold" font-size="22" fill="$navy">$title</text>
  <g font-family="$font" font-size="15.5" fill="$ink">
$body  </g>
</svg>
EOF
}
