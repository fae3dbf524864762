"""The regression data of the robust generators: Brownlee's stack loss data
(21 days of a plant oxidising ammonia), typed from the published table (air
flow, cooling water inlet temperature, acid concentration coded, stack
loss), and a noisy line with vertical outliers and bad leverage points."""
import numpy as np

from s_literals import s_vector

air = [80, 80, 75, 62, 62, 62, 62, 62, 58, 58, 58, 58, 58, 58, 50, 50, 50, 50, 50, 56, 70]
water = [27, 27, 25, 24, 22, 23, 24, 24, 23, 18, 18, 17, 18, 19, 18, 18, 19, 19, 20, 20, 20]
acid = [89, 88, 90, 87, 87, 87, 93, 93, 87, 80, 89, 88, 82, 93, 89, 86, 72, 79, 80, 82, 91]
loss = [42, 37, 37, 28, 18, 18, 19, 20, 15, 14, 14, 13, 11, 12, 8, 7, 8, 8, 9, 15, 15]

# The design with a column of ones first, and the response.
X = np.column_stack([np.ones(len(air)), air, water, acid])
y = np.array(loss, float)

# The S lines that make stack and stack.loss.
s_lines = [
    "stack <- cbind(Air.Flow = %s, Water.Temp = %s, Acid.Conc. = %s)" % (
        s_vector(air, True), s_vector(water, True), s_vector(acid, True)),
    "stack.loss <- " + s_vector(loss, True),
]


def leverage_line(seed):
    """14 points near v = 1 + 2 u, two bad leverage points (4 and 10) and two
    vertical outliers (6 and 13), rounded to two decimals."""
    rng = np.random.default_rng(seed)
    u = np.round(rng.uniform(0, 10, 14), 2)
    v = np.round(1 + 2 * u + rng.normal(0, 0.3, 14), 2)
    u[[3, 9]] = [25.0, 27.5]
    v[[3, 9]] = [3.0, 2.0]
    v[[5, 12]] += [15.0, -12.0]
    return u, v, rng
