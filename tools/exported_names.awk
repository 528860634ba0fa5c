# Part of tools/check_install.sh: the names of the exported symbols.
# Reads `nm -D --defined-only -C` lines; prints "qualifier name" per symbol:
# the innermost class or namespace (template arguments dropped) and the
# unqualified name, or "- name" for a C name.
{
  sym = $0
  sub(/^[0-9a-f]+ [A-Za-z] /, "", sym)
  sub(/@.*$/, "", sym)
  if (sym == "VELK_0.1") next
  # The qualified name ends at the parameter list: the first "(" outside
  # template arguments that does not belong to "operator()".
  depth = 0; end = length(sym) + 1
  for (i = 1; i <= length(sym); i++) {
    c = substr(sym, i, 1)
    if (substr(sym, i, 10) == "operator()") { i += 9; continue }
    if (substr(sym, i, 9) == "operator<" || substr(sym, i, 9) == "operator>") { i += 9; continue }
    if (c == "<") depth++
    else if (c == ">") depth--
    else if (c == "(" && depth == 0) { end = i; break }
  }
  name = substr(sym, 1, end - 1)
  plain = ""; depth = 0
  for (i = 1; i <= length(name); i++) {
    c = substr(name, i, 1)
    if (substr(name, i, 8) == "operator") { plain = plain "operator"; break }
    if (c == "<") depth++
    else if (c == ">") depth--
    else if (depth == 0) plain = plain c
  }
  n = split(plain, parts, "::")
  last = parts[n]; sub(/^~/, "", last)
  if (n == 1) print "- " last
  else print parts[n - 1] " " last
}
