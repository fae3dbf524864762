// Fixed Gauss rules for the nested integrals of the multiple-comparison
// quantiles: the 64-point Gauss-Legendre rule over a finite interval (in two
// independent copies, so that an integrand of one may call the other) and
// the 32-point Gauss-Hermite rule for the weight exp(-x^2) over the line.
#include "stats/distributions/quadrature.h"

namespace {

struct node {
    double x, w;
};

// Positive nodes of the Legendre polynomial of degree 64, outermost first,
// with their weights.
constexpr node legendre64[32] = {
    {0.9993050417357722, 0.001783280721696433},
    {0.9963401167719553, 0.004147033260562468},
    {0.9910133714767443, 0.006504457968978363},
    {0.983336253884626, 0.008846759826363947},
    {0.973326827789911, 0.011168139460131128},
    {0.9610087996520538, 0.013463047896718643},
    {0.9464113748584028, 0.015726030476024718},
    {0.9295691721319396, 0.017951715775697343},
    {0.9105221370785028, 0.02013482315353021},
    {0.8893154459951141, 0.022270173808383253},
    {0.8659993981540928, 0.024352702568710874},
    {0.8406292962525803, 0.02637746971505466},
    {0.8132653151227975, 0.028339672614259483},
    {0.7839723589433414, 0.030234657072402478},
    {0.7528199072605319, 0.03205792835485155},
    {0.7198818501716109, 0.033805161837141606},
    {0.6852363130542333, 0.035472213256882386},
    {0.6489654712546573, 0.03705512854024005},
    {0.6111553551723933, 0.038550153178615626},
    {0.571895646202634, 0.03995374113272034},
    {0.5312794640198946, 0.04126256324262353},
    {0.48940314570705296, 0.04247351512365359},
    {0.4463660172534641, 0.04358372452932345},
    {0.4022701579639916, 0.044590558163756566},
    {0.3572201583376681, 0.04549162792741814},
    {0.31132287199021097, 0.046284796581314416},
    {0.2646871622087674, 0.04696818281621002},
    {0.21742364374000708, 0.04754016571483031},
    {0.16964442042399283, 0.04799938859645831},
    {0.12146281929612056, 0.048344762234802954},
    {0.07299312178779904, 0.04857546744150343},
    {0.024350292663424433, 0.048690957009139724},
};

// Positive nodes of the Hermite polynomial of degree 32, outermost first,
// with their weights for exp(-x^2) (all 32 weights sum to sqrt(pi)).
constexpr node hermite32[16] = {
    {7.125813909830727, 7.310676427384163e-23},
    {6.409498149269661, 9.231736536518292e-19},
    {5.812225949515914, 1.1973440170928487e-15},
    {5.2755509865158805, 4.2150102113264474e-13},
    {4.777164503502596, 5.933291463396639e-11},
    {4.305547953351199, 4.098832164770897e-09},
    {3.853755485471445, 1.574167792545594e-07},
    {3.417167492818571, 3.650585129562376e-06},
    {2.992490825002374, 5.4165840618199826e-05},
    {2.5772495377323175, 0.000536268365527972},
    {2.169499183606112, 0.003654890326654428},
    {1.7676541094632017, 0.01755342883157343},
    {1.3703764109528718, 0.06045813095591261},
    {0.9765004635896828, 0.1512697340766425},
    {0.5849787654359324, 0.2774581423025299},
    {0.19484074156939932, 0.3752383525928024},
};

// f(c + h t) before f(c - h t), outermost pair first; result holds the
// running sum after every pair.
void legendre_rule(double *a, double *b, integrand f, double *result) {
    double c = (*b + *a) * 0.5, h = (*b - *a) * 0.5, sum = 0;
    for (const node &n : legendre64) {
        double up = c + h * n.x, down = c - h * n.x;
        double fu = f(&up);
        double fd = f(&down);
        sum += n.w * (fu + fd);
        *result = sum;
    }
    *result = h * sum;
}

}  // namespace

extern "C" {

void vexaldq64_(double *a, double *b, integrand f, double *result) { legendre_rule(a, b, f, result); }
void vexaldq64a_(double *a, double *b, integrand f, double *result) { legendre_rule(a, b, f, result); }

void vexaldqh32_(integrand f, double *result) {
    double sum = 0;
    for (const node &n : hermite32) {
        double up = n.x, down = -n.x;
        double fu = f(&up);
        double fd = f(&down);
        sum += n.w * (fu + fd);
        *result = sum;
    }
}

}  // extern "C"
