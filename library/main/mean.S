# Mean, trimmed mean and median.

mean <- function(x, trim = 0, na.rm = F)
.Internal(mean(x, trim, na.rm), "S_mean", T, 0)

median <- function(x, na.rm = F)
.Internal(median(x, na.rm), "S_median", T, 0)
