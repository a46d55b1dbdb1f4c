#!/usr/bin/env bash
# The module order of src/: each folder is one module, and a file may include its own module and
# the modules before it, never a later one or a peer. Header loops are refused, and the platform
# libraries stay inside the modules that wrap them. Every offence is printed with both files;
# the status is 1 when there is any.
#
#   scripts/check-includes.sh [SOURCE_ROOT]     (default: this checkout)
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root/src"

# Lowest first; modules separated by commas are peers and may not include one another.
order="sys runtime io render,audio,input,net host kit world save replay shell"
# Platform headers and the only folders that may include them.
platform="GLFW/=host/glfw/ GL/=render/ AL/=audio/"

files=$(find . -type f \( -name '*.h' -o -name '*.cpp' \) | sed 's|^\./||' | LC_ALL=C sort)
[ -n "$files" ] || { echo "check-includes: no sources under $root/src" >&2; exit 1; }

# One line per include: FILE <tab> LINE <tab> q|s <tab> TARGET (q: "quoted", s: <system>).
includes=$(for f in $files; do
  awk -v file="$f" '
    /^[ \t]*#[ \t]*include[ \t]*["<]/ {
      text = $0
      sub(/^[ \t]*#[ \t]*include[ \t]*/, "", text)
      kind = substr(text, 1, 1) == "\"" ? "q" : "s"
      close_char = kind == "q" ? "\"" : ">"
      text = substr(text, 2)
      end = index(text, close_char)
      if (end > 0) print file "\t" FNR "\t" kind "\t" substr(text, 1, end - 1)
    }' "$f"
done)

printf '%s\n' "$files" | awk -v order="$order" -v platform="$platform" -v includes="$includes" '
function module(path,   slash) {
  slash = index(path, "/")
  return slash > 0 ? substr(path, 1, slash - 1) : ""
}
# Depth-first search for a loop through headers; reports each loop once, at its first header.
function visit(node,   i, next_node, k, loop) {
  state[node] = 1
  stack[++depth] = node
  for (i = 1; i <= edge_count[node]; i++) {
    next_node = edge[node, i]
    if (state[next_node] == 1) {
      loop = ""
      for (k = 1; k <= depth; k++) if (stack[k] == next_node) break
      for (; k <= depth; k++) loop = loop "src/" stack[k] " -> "
      print "include loop: " loop "src/" next_node
      failed = 1
    } else if (state[next_node] == 0) {
      visit(next_node)
    }
  }
  depth--
  state[node] = 2
}
BEGIN {
  levels = split(order, level, " ")
  order_text = ""
  for (i = 1; i <= levels; i++) {
    peers = split(level[i], names, ",")
    for (j = 1; j <= peers; j++) rank[names[j]] = i
    text = level[i]
    gsub(",", ", ", text)
    order_text = order_text (i > 1 ? " -> " : "") text
  }
  rules = split(platform, rule, " ")
}
{ exists[$0] = 1; listed[++count] = $0 }
END {
  for (i = 1; i <= count; i++) {
    f = listed[i]
    if (!(module(f) in rank)) {
      print "src/" f ": folder \"" module(f) "\" is no module of the order (" order_text ")"
      failed = 1
    }
  }
  lines = split(includes, line, "\n")
  for (i = 1; i <= lines; i++) {
    if (split(line[i], field, "\t") < 4) continue
    file = field[1]; at = field[2]; kind = field[3]; target = field[4]
    if (kind == "s") {
      for (r = 1; r <= rules; r++) {
        split(rule[r], part, "=")
        if (index(target, part[1]) == 1 && index(file, part[2]) != 1) {
          print "src/" file ":" at ": includes <" target ">, which only src/" part[2] " may include"
          failed = 1
        }
      }
      continue
    }
    if (!(target in exists)) continue  # a system or generated header in quotes
    from = module(file); to = module(target)
    if (!(from in rank) || !(to in rank)) continue
    if (from != to && rank[to] >= rank[from]) {
      print "src/" file ":" at ": includes src/" target ", but " from " may not include " to \
            " (order: " order_text ")"
      failed = 1
    }
    edge[file, ++edge_count[file]] = target
  }
  for (i = 1; i <= count; i++) if (state[listed[i]] == 0) visit(listed[i])
  exit failed
}'
