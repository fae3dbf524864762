# The device table as S users see it: the null device alone, numbers 2, 3,
# 4 and the reuse of 3, the status listing with the count of numbers ever
# used, next and previous with 2 and 5 open, dev.set of a closed number
# going to the next device, dev.off of the null device, a which that is no
# one number refused under the user's call, and the session's end closing
# the devices from the highest number down.
# Piped, each line is a task of its own and its warnings follow it at once
# (devices.piped.out); as one batch task they come at the end.
dev.cur()
dev.list()
dev.next()
r <- try(.Lines(c(0, 1), c(0, 1)))
r <- try(dev.start())
recorder()
recorder(echo = F)
recorder(echo = F)
dev.list()
dev.off(3)
dev.cur()
recorder(echo = F)
dev.cur()
dev.status()
recorder(5, 5)
dev.off(3)
dev.off(4)
dev.list()
c(dev.next(5), dev.next(2), dev.prev(2), dev.prev(5))
dev.set(7)
dev.off(1)
r <- try(dev.set(NA))
r <- try(dev.off(c(2, 5)))
dev.off()
dev.cur()
dev.set(5)
recorder()
