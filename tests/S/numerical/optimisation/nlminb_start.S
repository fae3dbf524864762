# An objective that is not a finite number at the start is an error naming
# the value and the point (it was reported as a minimum of 0 after no
# iteration); non-finite values away from the start only shorten the step.
starts <- list(function(x) NaN, function(x) Inf, function(x) -Inf, function(x) NA)
for(f in starts) e <- try(nlminb(c(1, 2), f))
e <- try(nlminb(3, function(x) if(x == 3) Inf else x^2, function(x) 2 * x))
f <- function(x) if(x > 2) Inf else (x - 1)^2
r <- nlminb(0, f)
abs(r$parameters - 1) < 1e-6
r$message
