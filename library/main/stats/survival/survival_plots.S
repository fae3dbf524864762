# The pictures of survival curves: each curve of a survfit estimate drawn
# as steps, down at the times of its events, with its confidence limits
# and the censoring times marked; plot starts the picture and lines adds
# curves to it.  The steps are drawn through the plotting points of the
# censored-data library (points_): at each time of a change the point
# halfway between the levels before and after it.

# The levels of one curve with values v at the times t, starting at 1:
# the times of its plotting points and the level after each.
.surv.steps <- function(t, v)
{
	n <- length(t)
	if(n == 0) return(list(x = double(0), y = double(0)))
	v[is.na(v)] <- 0
	# rows (lower end, upper end, level): the level before the first time,
	# then the level from each time to the next
	b <- c(min(0, t[1]) - 1, t)
	a <- c(t, t[n] + 1)
	z <- .Fortran("points", a = as.single(a), b = as.single(b), prob = as.single(c(1, v)),
		se = single(n + 1), 0:0, as.integer(n + 1), x = single(n + 1), p = single(n + 1),
		s = single(n + 1), npts = integer(1))
	k <- seq(length = z$npts)
	x <- as.double(z$x[k])
	p <- as.double(z$p[k])
	# each point is the middle of its step: the level after it follows
	# from the one before
	level <- double(length(p))
	before <- 1
	for(i in seq(along = p)) {
		level[i] <- max(0, min(1, 2 * p[i] - before))
		before <- level[i]
	}
	list(x = x, y = level)
}

# The columns of a curve component: one per curve of an estimate made for
# several sets of covariates.
.surv.columns <- function(v)
if(is.matrix(v)) lapply(seq(length = ncol(v)), function(j, v) v[, j], v) else list(v)

# Every curve of x as steps from its start to its last time, the
# confidence limits (conf.int) dashed, the censoring times marked
# (mark.time, with the plotting character mark), each stratum with its own
# line type.
lines.survfit <- function(x, conf.int, mark.time = T, mark = 3, lty, col = 1, ...)
{
	if(!inherits(x, "survfit")) stop("x must be a survival curve from survfit")
	rows <- .survfit.rows(x)
	surv <- .surv.columns(x$surv)
	curves <- length(rows) * length(surv)
	if(missing(conf.int)) conf.int <- curves == 1 && !is.null(x$upper)
	if(missing(lty)) lty <- seq(length = curves)
	lty <- rep(lty, length = curves)
	col <- rep(col, length = curves)
	upper <- if(conf.int && !is.null(x$upper)) .surv.columns(x$upper)
	lower <- if(conf.int && !is.null(x$lower)) .surv.columns(x$lower)
	k <- 0
	for(j in seq(along = surv))
		for(r in rows) {
			k <- k + 1
			t <- x$time[r]
			start <- min(0, t)
			end <- max(t)
			draw <- function(v, lty, col, start, end, t, ...)
			{
				s <- .surv.steps(t, v)
				last <- if(length(s$y)) s$y[length(s$y)] else 1
				lines(c(start, s$x, end), c(1, s$y, last), type = "s", lty = lty, col = col, ...)
			}
			draw(surv[[j]][r], lty[k], col[k], start, end, t, ...)
			if(!is.null(upper)) {
				draw(upper[[j]][r], 2, col[k], start, end, t, ...)
				draw(lower[[j]][r], 2, col[k], start, end, t, ...)
			}
			if(mark.time) {
				censored <- if(!is.null(x$n.censor)) x$n.censor[r] > 0 else x$n.event[r] == 0
				if(any(censored)) {
					v <- surv[[j]][r]
					points(t[censored], v[censored], pch = mark, col = col[k], ...)
				}
			}
		}
	invisible()
}

plot.survfit <- function(x, conf.int, mark.time = T, mark = 3, lty, col = 1, xlim, ylim = c(0, 1),
	xlab = "", ylab = "", ...)
{
	if(!inherits(x, "survfit")) stop("x must be a survival curve from survfit")
	if(length(x$time) == 0) stop("the curve has no times to draw")
	if(missing(xlim)) xlim <- range(c(0, x$time))
	plot(xlim, ylim, type = "n", xlab = xlab, ylab = ylab, ...)
	args <- list(x = x, mark.time = mark.time, mark = mark, col = col)
	if(!missing(conf.int)) args$conf.int <- conf.int
	if(!missing(lty)) args$lty <- lty
	do.call("lines.survfit", args)
	invisible()
}
