# Expected survival from a rate table of daily rates by age group, sex and
# calendar period against a numpy day-by-day walk (golden_survexp2.py):
# subjects crossing age groups and periods, one entering already in the
# open last group (whose period follows its dates), grid curves per
# subject and averaged, and each subject's survival at its own time.
e2.agecut <- c(0, 3650, 7300, 10950)
e2.yearcut <- c(0, 1000, 3000)
e2.rates <- c(0.00060007639694958925, 0.0008177710697054863, 0.00072054855991154909, 0.00028016575379297137, 0.0003401330322958529, 0.00079884275328367949, 0.00010421224578749388, 0.0007569827139377594, 0.00073765555862337351, 0.00047434796579182148, 0.00034242594847455621, 0.00032274049590341747, 0.00030389567837119102, 0.00045606103958562016, 0.0005036385846324265, 0.00054279790492728353, 0.0008964002481661737, 0.00073412951314821839, 0.00059774337569251657, 0.00089116813614964485, 0.00027224695077165961, 0.00022816962155047804, 0.00059003167552873492, 0.00013515360478777438)
e2.entry <- c(500, 2000, 1200, 0, 4000, 2500)
e2.birth <- c(-3000, -7200, -10000, -200, -20000, 2400)
e2.sex <- c(1, 2, 1, 2, 2, 1)
e2.times <- c(0, 200, 900, 2500, 4000, 6000)
e2.fu <- c(3000, 150, 5000, 7000, 10, 4000)
e2.grid <- c(1, 0.87730548912543382, 0.49492959353060456, 0.13375125991163261, 0.040990106793842407, 0.012401829331838242, 1, 0.97937325349617677, 0.91047301191050134, 0.7529649241668307, 0.614794606024889, 0.46917743752464902, 1, 0.94550779107031613, 0.77712879857993389, 0.4963795691768762, 0.32606353786760167, 0.18618871501719297, 1, 0.93423561654474885, 0.73629845785159931, 0.42727280561008074, 0.27281748696935049, 0.1728568478027411, 1, 0.85950679985085809, 0.50596668967471703, 0.15070111345186038, 0.04841571365047425, 0.010653185925518067, 1, 0.86283559360035711, 0.51484468683634355, 0.15816145564196035, 0.052390211212404759, 0.012066834496975549)
e2.mean <- c(1, 0.90979409061464833, 0.65660687306394994, 0.35320518799320677, 0.22591194375309376, 0.14389080834981918)
e2.subject <- c(0.088863036688774238, 0.98448970615610898, 0.24639267669622122, 0.13759218943446466, 0.99245875184396082, 0.052390211212404759)
survexp2 <- function(times, ncurve, mode, nout, sex = e2.sex)
	.C("S_survexp2", length(times), as.integer(times), as.integer(c(4, 2, 3)), as.integer(e2.agecut),
		as.integer(e2.yearcut), as.single(e2.rates), length(e2.entry), as.integer(e2.entry),
		as.integer(e2.birth), as.integer(sex), double(length(times)), as.integer(ncurve),
		as.integer(mode), surv = double(nout))$surv
rel <- function(a, b) max(abs(a - b)/b)
n <- length(e2.entry)
nt <- length(e2.times)
c(each = rel(survexp2(e2.times, n, 0, nt * n), e2.grid) < 1e-12,
	mean = rel(survexp2(e2.times, 1, 0, nt), e2.mean) < 1e-12,
	own = rel(survexp2(e2.fu, 1, 1, n), e2.subject) < 1e-12)
# a single age group and period at a constant rate: exp(-r t), r in
# single precision
max(abs(.C("S_survexp2", 3, as.integer(c(0, 10, 100)), as.integer(c(1, 1, 1)), 0, 0, as.single(0.01), 1, 0, 0, 1,
	double(3), 1, 0, surv = double(3))$surv - exp(-0.01 * c(0, 10, 100)))) < 1e-7
# a sex index outside the table gives that subject NA; a shape the
# output cannot hold leaves it all NA
round(survexp2(e2.fu, 1, 1, n, sex = c(1, 3, 1, 2, 0, 1)), 6)
survexp2(e2.times, 2, 0, 2 * nt)
