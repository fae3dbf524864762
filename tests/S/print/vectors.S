# Numbers share one layout per vector; long vectors wrap at width 80.
c(1.5, 100)
1e-10
c(1, NA, 3)
c(NA, NaN)
NaN
-2.25
c(T, F, NA)
1:30
100:130
(1:30)/2
# Empty objects name their mode; integers and lists are told apart.
NULL
numeric(0)
character(0)
integer(0)
list()
