#!/usr/bin/env bash
# The documents' examples, run: every shell transcript of each DOC (a block
# whose first line is "$ command"; its "$ " lines are the commands, in order,
# and the other lines what they print) runs in one bash, in a scratch
# directory of its own, with FL2 first on PATH, and each command must print,
# on standard output and standard error together, exactly the lines the
# document shows under it. Fails, naming the document, the line, the
# command, what it shows and what was printed, on any difference, and when a
# document has no transcript at all (a change of format would otherwise hide
# them all).
#
# A DOC ending in .md is Markdown (transcripts in ``` or ~~~ fences); any
# other is a manual page in groff (transcripts between .EX and .EE, or .nf and
# .fi), whose escapes are read as what a reader types: \- is -, \e is \,
# \(aq is ', and so on; an escape or request that the table below does not
# know fails the test rather than be guessed at. A command whose line ends
# in |, && or \ goes on to the next line, as in bash. Each scratch directory
# holds a small file named input, for the examples that read one as the
# user's own file, and is HOME too; the locale is C, so that what the tools
# print does not depend on the one the tests run in.
set -uo pipefail
# The same results in any locale: numbers and sorting as in C.
export LC_ALL=C

usage() {
  cat <<'EOF'
usage: tests/doc_examples.sh FL2 DOC...
Runs every shell transcript of each DOC (Markdown, or a groff manual page)
with FL2 first on PATH, and requires each command to print what DOC shows.
EOF
}
case ${1-} in -h | --help) usage; exit 0 ;; esac
bad=0
(($# >= 2)) && [[ -x $1 ]] || bad=1
for doc in "${@:2}"; do
  [[ -f $doc ]] || bad=1
done
if ((bad)); then
  usage >&2
  exit 2
fi
fl2=$(realpath "$1")
shift
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/bin"
ln -s "$fl2" "$tmp/bin/fl2"

# extract DOC FIRST: writes, for each transcript of DOC, numbered from
# FIRST, the script B.sh that runs its commands with each one's output sent
# to B.C.printed, and for each command C the files B.C.shown (what the
# document shows it printing) and B.C.command; adds a line "B C LINE" per
# command to the index, and "LINE: problem" to the problems; prints the
# number of the next transcript.
extract() {
  awk -v doc="$1" -v first="$2" -v dir="$tmp" '
    function problem(what) { print FNR ": " what >>(dir "/" base ".problems"); close(dir "/" base ".problems") }
    # The groff escapes that may appear in a command or its output, as the
    # characters a reader types.
    function unescape(s,   out, i, c, name, j) {
      out = ""
      while ((i = index(s, "\\")) > 0) {
        out = out substr(s, 1, i - 1)
        c = substr(s, i + 1, 1)
        s = substr(s, i + 2)
        if (c == "-") out = out "-"
        else if (c == "e" || c == "\\") out = out "\\"
        else if (c == "&" || c == "|" || c == "^" || c == "%" || c == ")") out = out
        else if (c == " " || c == "~") out = out " "
        else if (c == ".") out = out "."
        else if (c == "(" || c == "[") {
          if (c == "(") { name = substr(s, 1, 2); s = substr(s, 3) }
          else { j = index(s, "]"); name = substr(s, 1, j - 1); s = substr(s, j + 1) }
          if (name in glyph) out = out glyph[name]
          else { problem("unknown groff character \\" c name (c == "[" ? "]" : "")); out = out "?" }
        } else if (c == "f") {
          # A change of font changes nothing that is typed.
          c = substr(s, 1, 1)
          if (c == "(") s = substr(s, 4)
          else if (c == "[") s = substr(s, index(s, "]") + 1)
          else s = substr(s, 2)
        } else { problem("unknown groff escape \\" c); out = out "?" }
      }
      return out s
    }
    function open_block() { inblock = 1; commands = 0; transcript = -1; cont = 0 }
    function close_block() {
      if (transcript == 1) {
        close(dir "/" block ".sh")
        block++
      }
      inblock = 0
    }
    # One line of a block, as the reader sees it.
    function line(t) {
      if (cont) {
        printf "%s\n", t >>(dir "/" block ".sh")
        printf "%s\n", t >>(dir "/" block "." commands ".command")
        close(dir "/" block "." commands ".command")
        cont = t ~ /(\||&&|\\)[ \t]*$/
        return
      }
      if (transcript == -1) {
        if (t == "") return
        transcript = (t ~ /^\$ /)
      }
      if (!transcript) return
      if (t ~ /^\$ /) {
        commands++
        t = substr(t, 3)
        printf "exec >%s/%d.%d.printed 2>&1\n%s\n", dir, block, commands, t >>(dir "/" block ".sh")
        printf "%s\n", t >>(dir "/" block "." commands ".command")
        close(dir "/" block "." commands ".command")
        printf "" >>(dir "/" block "." commands ".shown")
        close(dir "/" block "." commands ".shown")
        print block, commands, FNR >>(dir "/index")
        close(dir "/index")
        cont = t ~ /(\||&&|\\)[ \t]*$/
      } else {
        printf "%s\n", t >>(dir "/" block "." commands ".shown")
        close(dir "/" block "." commands ".shown")
      }
    }
    BEGIN {
      block = first
      base = doc; gsub(/[^A-Za-z0-9.]/, "_", base)
      markdown = doc ~ /\.md$/
      split("aq \047 dq \" ga ` ti ~ ha ^ rs \\ sl / hy - lB [ rB ] lC { rC } la < ra >", g, " ")
      for (i = 1; i in g; i += 2) glyph[g[i]] = g[i + 1]
    }
    markdown && /^ *(```|~~~)/ {
      at = match($0, /(```|~~~)/)
      if (!inblock) {
        open_block()
        fence = substr($0, at, 3)
        indent = at - 1
        next
      }
      if (substr($0, at, 3) == fence && $0 ~ /^ *(```+|~~~+)[ \t]*$/) {
        close_block()
        next
      }
    }
    markdown && inblock {
      # Content indented as its fence is, as Markdown reads it.
      t = $0
      if (substr(t, 1, indent) ~ /^ *$/) t = substr(t, indent + 1)
      line(t)
      next
    }
    markdown { next }
    /^[.\047][ \t]*\\"/ { next }
    /^[.\047][ \t]*(EX|nf)([ \t]|$)/ { open_block(); next }
    /^[.\047][ \t]*(EE|fi)([ \t]|$)/ { if (inblock) close_block(); next }
    inblock && /^[.\047]/ { problem("groff request inside an example: " $0); next }
    inblock { line(unescape($0)) }
    END {
      if (inblock) close_block()
      print block
    }
  ' "$1"
}

# A small input file, with a line too long for fl2 among its lines.
printf 'ab12\nab6\nab65536\nab24\nthis line is too long\nab9\n' >"$tmp/input"

status=0
next=1
declare -A doc_of
for doc in "$@"; do
  from=$next
  next=$(extract "$doc" "$from") || {
    echo "doc_examples: cannot read $doc" >&2
    exit 1
  }
  base=$(printf '%s' "$doc" | tr -c 'A-Za-z0-9.' '_')
  if [[ -s $tmp/$base.problems ]]; then
    sed "s|^|$doc:|" "$tmp/$base.problems" >&2
    status=1
  fi
  for ((b = from; b < next; b++)); do
    doc_of[$b]=$doc
  done
  echo "doc_examples: $doc: transcripts found: $((next - from))"
  if ((next == from)); then
    echo "doc_examples: $doc: no transcript found (a \"\$ command\" line first in a block)" >&2
    status=1
  fi
done

# Shown as it is, each line between bars, so that white space shows; a
# last line without its newline is marked.
show() {
  sed 's/.*/    |&|/' "$1"
  if [[ -s $1 && $(tail -c 1 "$1" | od -An -c | tr -d ' ') != '\n' ]]; then
    echo "    (no newline at the end)"
  fi
}

commands=0
for ((b = 1; b < next; b++)); do
  scratch=$tmp/run$b
  mkdir "$scratch"
  cp "$tmp/input" "$scratch/input"
  (cd "$scratch" && env -i HOME="$scratch" PATH="$tmp/bin:$PATH" LC_ALL=C \
    timeout 120 bash --norc --noprofile "$tmp/$b.sh" </dev/null >"$tmp/$b.rest" 2>&1)
  rc=$?
  if ((rc == 124)); then
    echo "doc_examples: ${doc_of[$b]}: the transcript of the command on line $(awk -v b="$b" '$1 == b { print $3; exit }' "$tmp/index") did not end within 120 s" >&2
    status=1
  fi
  while read -r block command line; do
    ((block == b)) || continue
    ((commands++))
    printed=$tmp/$b.$command.printed
    [[ -f $printed ]] || : >"$printed"
    if cmp -s "$tmp/$b.$command.shown" "$printed"; then
      echo "doc_examples: ${doc_of[$b]}:$line: as shown: \$ $(head -n 1 "$tmp/$b.$command.command")"
    else
      status=1
      {
        echo "${doc_of[$b]}:$line: the example prints something else"
        sed '1s/^/  $ /; 2,$s/^/    /' "$tmp/$b.$command.command"
        echo "  shown:"
        show "$tmp/$b.$command.shown"
        echo "  printed:"
        show "$printed"
      } >&2
    fi
  done <"$tmp/index"
done

if ((status == 0)); then
  echo "doc_examples: $commands commands in $((next - 1)) transcripts print what the documents show"
fi
exit "$status"
