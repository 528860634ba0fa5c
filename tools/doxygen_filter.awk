# Doxygen's input filter for the library's headers (docs/Doxyfile.in): turns
# the plain `//` comments the headers carry into documentation blocks.
# - A header's opening comment documents the file (`\file`); an umbrella
#   header's (velk/<facility>.h) becomes the facility's page instead: its
#   title is the comment's first words up to ": " (else the header's name),
#   its usage example comes first, then the overview and the headers it
#   gathers.
# - A comment on lines of its own documents the declaration that follows.
# - Lines indented past the comment's text are code (`\code`); in prose,
#   the characters Doxygen reads as commands, links or HTML are escaped
#   (inside `backquotes` only those of commands, which Doxygen reads there
#   too).
# usage: awk -f doxygen_filter.awk HEADER

# The prose of one comment line with Doxygen's special characters escaped,
# and its `code spans` as <tt> (Doxygen's own reading of a code span trips
# over quotes inside it). A span may continue on the next line of the
# comment (span_open).
function escape(text,    out, i, c) {
  out = ""
  for (i = 1; i <= length(text); i++) {
    c = substr(text, i, 1)
    if (c == "`") {
      out = out (span_open ? "</tt>" : "<tt>")
      span_open = !span_open
    } else if (c == "<") {
      out = out "&lt;"
    } else if (c == ">") {
      out = out "&gt;"
    } else if (c == "&") {
      out = out "&amp;"
    } else if (index("\\@#$%", c) > 0) {
      out = out "\\" c
    } else {
      out = out c
    }
  }
  return out
}

# The text of a `//` line: what follows "// " (or "//").
function body(line) {
  sub(/^[ \t]*\/\/ ?/, "", line)
  return line
}

# Writes the collected comment lines as documentation lines, each with
# `prefix`: prose escaped, indented runs as code blocks.
function emit_lines(prefix, from, to,    i, text, in_code) {
  in_code = 0
  span_open = 0
  for (i = from; i <= to; i++) {
    text = lines[i]
    if (text ~ /^  /) {
      if (!in_code) {
        print prefix "\\code{.cpp}"
        in_code = 1
      }
      print prefix text
      continue
    }
    if (in_code && text == "" && i < to && lines[i + 1] ~ /^  /) {
      print prefix
      continue
    }
    if (in_code) {
      print prefix "\\endcode"
      in_code = 0
    }
    print prefix escape(text)
  }
  if (in_code)
    print prefix "\\endcode"
  if (span_open)
    print prefix "</tt>"
  span_open = 0
}

# The opening comment of the file.
function emit_file_comment(    i, title, first, at, example_from, example_to, name) {
  if (!umbrella) {
    print "/** \\file"
    emit_lines(" * ", 1, count)
    print " */"
    return
  }
  # velk/io.h: the page "velk_io", titled by the words before the colon.
  name = FILENAME
  sub(/^.*\//, "", name)
  sub(/\.h$/, "", name)
  # The title is what precedes the first ": ", else the header's name.
  first = lines[1]
  at = index(first, ": ")
  if (at > 0) {
    title = substr(first, 1, at - 1)
    first = substr(first, at + 2)
    lines[1] = toupper(substr(first, 1, 1)) substr(first, 2)
  } else {
    title = "velk/" name ".h"
  }
  example_from = 0
  for (i = 1; i <= count; i++) {
    if (lines[i] ~ /^  /) {
      if (!example_from)
        example_from = i
      example_to = i
    } else if (example_from && lines[i] != "") {
      break
    }
  }
  print "/** \\page velk_" name " " title
  print " *"
  print " * `#include \"velk/" name ".h\"`"
  print " *"
  if (example_from) {
    emit_lines(" * ", example_from, example_to)
    print " *"
  }
  for (i = 1; i <= count; i++) {
    if (i >= example_from && i <= example_to && example_from)
      continue
    lines[++kept] = lines[i]
  }
  emit_lines(" * ", count + 1, kept)
  print " *"
  print " * Headers: " gathered
  print " */"
  print "/** \\file */"
}

FNR == 1 {
  umbrella = FILENAME ~ /(^|\/)velk\/[a-z_]+\.h$/
  opening = 1
  count = 0
  kept = 0
  gathered = ""
  if (umbrella) {
    # The headers the page lists, known before the page is written.
    while ((getline line < FILENAME) > 0)
      if (line ~ /^#include "/) {
        sub(/^#include "/, "", line)
        sub(/".*$/, "", line)
        gathered = gathered (gathered == "" ? "" : ", ") line
      }
    close(FILENAME)
  }
}

# A comment on lines of its own.
/^[ \t]*\/\// {
  lines[++count] = body($0)
  kept = count
  indent[count] = $0
  sub(/\/\/.*$/, "", indent[count])
  next
}

{
  if (count > 0) {
    if (opening) {
      emit_file_comment()
    } else {
      emit_lines(indent[1] "/// ", 1, count)
    }
    count = 0
  }
  opening = 0
  print
}

END {
  if (count > 0)
    emit_lines("/// ", 1, count)
}
