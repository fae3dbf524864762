# An objective without a lower bound is reported as such, with its last
# value and point (the driver used to stop on a NaN in its own work vector,
# naming its subroutine and argument); bounded inside a box it has a minimum.
r <- try(nlminb(1, function(p) -p^2))
r <- try(nlminb(c(1, 1), function(p) -sum(p^2), function(p) -2 * p))
r <- try(nlminb(1, function(p) if(p > 5) -Inf else -p))
r <- nlminb(1, function(p) -p^2, lower = -2, upper = 3)
r$parameters
r$objective
