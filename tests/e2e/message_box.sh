# SPDX-License-Identifier: MIT
# message_box.sh - sourced by the tests that read a message box off the screen, the Qt wizard's
# under Xvfb and the Windows one's under Wine. The sourcing script defines `fail MESSAGE`.

# read_box_text PICTURE CONVERT_OPTIONS...: the box's words as tesseract reads them off the picture
# made readable by the options (grey and four times the size read best), in one line and in lower
# case (its capitals are the least sure), into $box_text.
read_box_text() {
    picture=$1
    shift
    convert "$picture" "$@" "$picture.ocr.png"
    box_text=$(tesseract "$picture.ocr.png" - --psm 6 2>/dev/null | tr -s ' \n' ' ' | tr '[:upper:]' '[:lower:]')
    rm -f "$picture.ocr.png"
    echo "message box ($picture): $box_text"
}

# expect_in_box WORDS...: each of them, in any case, in $box_text.
expect_in_box() {
    for words in "$@"; do
        case "$box_text" in
            *"$(printf '%s' "$words" | tr '[:upper:]' '[:lower:]')"*) ;;
            *) fail "the message does not say \"$words\": $box_text" ;;
        esac
    done
}
