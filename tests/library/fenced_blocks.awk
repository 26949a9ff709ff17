# A Markdown file's fenced blocks as files of their own: block N's text in
# DIR/N.LANGUAGE, and a ```text block right after a block (blank lines
# between at most) as that block's output, DIR/N.want.  The docs tests of
# the native build and of the wasm build read the same document this way.
# Run as: awk -v dir=DIR -f fenced_blocks.awk FILE.md
inside && /^```$/ { inside = 0; last_end = NR; next }
inside { print >> file; next }
/^```[a-z]+$/ {
  language = substr($0, 4)
  if (language == "text" && n && blank_since_end) file = dir "/" n ".want"
  else { n++; file = dir "/" n "." language }
  printf "" > file
  inside = 1
  next
}
{ blank_since_end = (last_end == NR - 1 || (blank_since_end && $0 == "")) }
