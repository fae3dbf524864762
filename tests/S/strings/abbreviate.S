# Abbreviations: lower-case vowels go from the ends of the words, then other
# lower-case letters; first letters and upper case stay.  One name is
# abbreviated as one among many; the result is named by the originals.
abbreviate("international business", 5)
abbreviate("international business")
abbreviate(c("international business", "New York"), 4)
abbreviate("Mississippi", 4)
abbreviate("New York", 4, use.classes = F)
abbreviate(c("ab", "ABCDEF"), 2)
abbreviate(character(0))
