# Raw vectors as an S user sees them: made as zero bytes, read back from
# the text that dput writes for them, and compared.  Raw data prints as
# that text here.  Problems end a batch file, so each runs in a session of
# its own.
problem <- function(text)
	invisible(system(paste("echo '", text, "' >case.S; S_SILENT_STARTUP=1 /proc/$PPID/exe /BATCH case.S 2>&1 | grep -v '^Task of batch file'", sep = "")))

# Zero bytes of a length; a structure name gives its size in bytes.
z <- raw(6)
length(z)
mode(z)
dput(z)
raw()
length(raw("s_object")) > 0

# rawData reads words of four bytes, the first byte least significant;
# the last word may be short.
r <- rawData(5, c("ff000001", "2"))
length(r)
dput(r)
dput(rawData(3, "a0b0c"))

# Round trips: dput's text evaluated gives the same bytes back.
for(bytes in list(rawFromAscii("Kelb!"), rawFromHex("0x00ff7f80"), rawFromAscii("abcd"), raw(1)))
	print(eval(parse(text = deparse(bytes))[[1]]) == bytes)
rawData(length(rawFromAscii("Kelb!")), c("626c654b", "21")) == rawFromAscii("Kelb!")

# == and != compare whole vectors: one value, FALSE for unequal lengths.
a <- rawFromAscii("abc")
c(a == rawFromAscii("abc"), a == rawFromAscii("abd"), a == rawFromAscii("ab"))
c(a != rawFromAscii("abc"), a != rawFromAscii("abd"), a != rawFromAscii("ab"))
raw() == raw()
raw() != raw()

problem('rawData(5, "ff000001")')
problem('rawData(9, c("1", "2"))')
problem('raw(-1)')
problem('raw("nosuch")')
problem('rawFromAscii("a") + rawFromAscii("b")')
