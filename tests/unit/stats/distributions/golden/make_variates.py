#!/usr/bin/python3
"""Writes variates.txt: the first values of each variate generator after
set.seed(0), computed here from the generator's own definition (the
Super-Duper recurrence and each method's order of uniform draws), written
independently of the engine's code.  One line per generator: name, shape
arguments (unused ones 0), then the first five values with 17 digits.

  /usr/bin/python3 make_variates.py > variates.txt
"""
import math

M32 = 0xffffffff


def pow32(base, exponent):
    result = 1
    while exponent:
        if exponent & 1:
            result = (result * base) & M32
        base = (base * base) & M32
        exponent >>= 1
    return result


class Generator:
    def __init__(self, i):
        self.congr = (pow32(69069, (pow32(2, 20) * i) & M32) * 1803752341) & M32
        self.taus = 0xdc5e45a0

    def unif(self):
        while True:
            self.congr = (self.congr * 69069) & M32
            self.taus ^= self.taus >> 15
            self.taus ^= (self.taus << 17) & M32
            u = (self.taus ^ self.congr) >> 1
            if u:
                return u / 2147483648.0

    def norm(self):
        while True:
            u = self.unif()
            v = self.unif()
            x = 1.7155277699214135 * (v - 0.5) / u
            if x * x / 4 <= 1 - u or x * x / 4 <= -math.log(u):
                return x

    def exp(self):
        return -math.log(self.unif())

    def gamma(self, a):
        n = int(math.floor(a))
        f = a - n
        if f == 0 and n <= 10:
            prod = 1.0
            for _ in range(n):
                prod *= self.unif()
            return -math.log(prod)
        if f == 0.5 and n <= 5:
            z = self.norm()
            prod = 1.0
            for _ in range(n):
                prod *= self.unif()
            return z * z / 2 - math.log(prod)
        if a <= 1:
            while True:
                x = math.exp(math.log(self.unif()) / a)
                y = math.exp(math.log(self.unif()) / (1 - a))
                if x + y <= 1:
                    break
            return -math.log(self.unif()) * x / (x + y)
        b, c = a - 1, 3 * a - 0.75
        while True:
            while True:
                u = self.unif()
                w = u * (1 - u)
                y = math.sqrt(c / w) * (u - 0.5)
                x = b + y
                if x >= 0:
                    break
            v = self.unif()
            z = 64 * w ** 3 * v * v
            if z <= 1 - 2 * y * y / x or math.log(z) <= 2 * (b * math.log(x / b) - y):
                return x

    def beta(self, a, b):
        x = self.gamma(a)
        y = self.gamma(b)
        return x / (x + y)

    def t(self, df):
        b = self.beta(0.5, df / 2)
        s = -1 if self.unif() <= 0.5 else 1
        return s * math.sqrt(b * df / (1 - b))


cases = [
    ('runif', (), lambda g: g.unif()),
    ('rnorm', (), lambda g: g.norm()),
    ('rexp', (), lambda g: g.exp()),
    ('rcauchy', (), lambda g: math.tan((g.unif() - 0.5) * math.pi)),
    ('rlogis', (), lambda g: -math.log(1 / g.unif() - 1)),
    ('rweibull', (2.5,), lambda g: (-math.log(g.unif())) ** (1 / 2.5)),
    ('rlnorm', (0.5, 2), lambda g: math.exp(0.5 + 2 * g.norm())),
]
for a in (0.3, 0.5, 1, 3, 3.5, 10.5, 11, 250):
    cases.append(('rgamma', (a,), lambda g, a=a: g.gamma(a)))
def pois_small(g, lam):
    t, k, limit = 1.0, -1, math.exp(-lam)
    while True:
        t *= g.unif()
        k += 1
        if not t >= limit:
            return k


def binom_waiting(g, n, p):
    c, x, s = -math.log(1 - p), 0, 0.0
    while True:
        if x == n:
            return n
        s += -math.log(g.unif()) / (n - x)
        x += 1
        if not s <= c:
            return x - 1


cases += [
    ('rpois', (0,), lambda g: pois_small(g, 0)),
    ('rpois', (3.5,), lambda g: pois_small(g, 3.5)),
    ('rbinom', (14, 0.5), lambda g: binom_waiting(g, 14, 0.5)),
    ('rbinom', (10, 0.8), lambda g: 10 - binom_waiting(g, 10, 0.2)),
    ('rgeom', (0.3,), lambda g: math.ceil(math.log(g.unif()) / math.log(0.7)) - 1),
    ('rchisq', (2,), lambda g: 2 * g.gamma(1)),
    ('rbeta', (2, 3), lambda g: g.beta(2, 3)),
    ('rbeta', (0.4, 0.6), lambda g: g.beta(0.4, 0.6)),
    ('rf', (4, 7), lambda g: (g.gamma(2) / 4) / (g.gamma(3.5) / 7)),
    ('rt', (5,), lambda g: g.t(5)),
]
print('# generator arg1 arg2 and its first five values after set.seed(0) (make_variates.py)')
for name, args, draw in cases:
    g = Generator(0)
    args = list(args) + [0] * (2 - len(args))
    values = [draw(g) for _ in range(5)]
    print(name, ' '.join(repr(float(a)) for a in args), ' '.join('%.17g' % v for v in values))
g = Generator(12)
print('# set.seed(12): runif(2, 5, c(6, 10)) =', 5 + g.unif(), 5 + 5 * g.unif())


def sample(g, size, w, replace):
    k = len(w)
    cum = [sum(w[:i + 1]) for i in range(k)]
    out = []
    while len(out) < size:
        u = g.unif()
        if k == 1:
            j = int(math.floor(u * cum[0])) + 1
        else:
            lo, hi = -1, k - 1
            while hi - lo >= 2:
                mid = (lo + hi) // 2
                if u <= cum[mid]:
                    hi = mid
                else:
                    lo = mid
            j = hi + 1
        if replace or j not in out:
            out.append(j)
    return out


# tests/S/stats/distributions/sample.S draws these in order after set.seed(0)
g = Generator(0)
print('# sample(5) =', sample(g, 5, [5], False))
print('# sample(10, 3, replace = T) =', sample(g, 3, [10], True))
print('# sample(3 letters, 5, T, prob = c(0.5, 0.3, 0.2)) =', sample(g, 5, [0.5, 0.3, 0.2], True))
print('# sample(4, 3, prob = c(0.1, 0.2, 0.3, 0.4)) =', sample(g, 3, [0.1, 0.2, 0.3, 0.4], False))
