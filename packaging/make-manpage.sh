#!/bin/sh
# Writes the manual page stilbrook(1) from the program's own --help and
# --version, so the page never says anything the program does not.
#
#   make-manpage.sh PROGRAM OUTPUT.1.gz HELP_FOLDER
#
# The help text's shape: the usage lines up to the first blank line, then
# paragraphs, where a line "  name=VALUE   meaning" (two blanks before, two
# or more between) is one entry of a list of parameters.
set -eu
program=$1
output=$2
help_folder=$3

help_text=$("$program" --help)
version=$("$program" --version)

page=$output.tmp
printf '%s\n' "$help_text" | awk -v version="$version" -v help_folder="$help_folder" '
function roff(text) {
    gsub(/\\/, "\\e", text)
    gsub(/-/, "\\-", text)
    if (text ~ /^[.'\'']/) text = "\\&" text
    return text
}
BEGIN { part = "usage"; in_list = 0 }
part == "usage" && /^$/ { part = "summary"; next }
part == "usage" {
    line = $0
    sub(/^Usage: /, "", line)
    sub(/^ +/, "", line)
    name = line
    sub(/ .*/, "", name)
    rest = substr(line, length(name) + 1)
    synopsis[++usages] = "\\fB" roff(name) "\\fR" roff(rest)
    next
}
part == "summary" {
    # The first paragraph is what the program does: the NAME line.
    summary = $0
    sub(/\.$/, "", summary)
    summary = tolower(substr(summary, 1, 1)) substr(summary, 2)
    print ".TH " toupper(name) " 1 \"\" \"" roff(version) "\" \"User Commands\""
    print ".nh"
    print ".ad l"
    print ".SH NAME"
    print roff(name) " \\- " roff(summary)
    print ".SH SYNOPSIS"
    for (i = 1; i <= usages; i++) {
        print synopsis[i]
        if (i < usages) print ".br"
    }
    print ".SH DESCRIPTION"
    print roff($0)
    part = "body"
    next
}
/^$/ { print ".PP"; in_list = 0; next }
/^  [^ ]/ && match($0, /[^ ]  +/) {
    tag = substr($0, 3, RSTART - 2)
    meaning = substr($0, RSTART + 1)
    sub(/^ +/, "", meaning)
    print ".TP"
    print "\\fB" roff(tag) "\\fR"
    print roff(meaning)
    in_list = 1
    next
}
{
    if (in_list) { print ".PP"; in_list = 0 }
    line = $0
    sub(/^ +/, "", line)
    print roff(line)
}
END {
    if (part != "body") { print "make-manpage.sh: the help text has no description" > "/dev/stderr"; exit 1 }
    print ".SH FILES"
    print ".TP"
    print "\\fI" roff(help_folder) "/index.html\\fR"
    print "the help pages of the desktop application"
}' > "$page"
gzip -9 -n -c "$page" > "$output"
rm -f "$page"
