# Abbreviations: lower-case vowels go from the ends of the words, then other
# lower-case letters; first letters and upper case stay.  A single name has
# nothing to be told apart from and stays whole; the result is named by the
# originals.
abbreviate(c("international business", "New York"), 5)
abbreviate(c("international business", "New York"), 4)
abbreviate("international business")
abbreviate(c("Mississippi", "Ohio"), 4)
abbreviate(c("New York", "Los Angeles"), 4, use.classes = F)
abbreviate(c("ab", "ABCDEF"), 2)
abbreviate(character(0))
