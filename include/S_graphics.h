/* S_graphics.h: the graphics services compiled code may call to measure and
 * place text and mathematical annotation on the current device: unit
 * conversions, string and character metrics, polylines, strings, and the
 * annotation entry points.  Lengths and positions are in the unit codes
 * below; the device record is the current device's (S_current_record). */
#ifndef KELB_S_GRAPHICS_H
#define KELB_S_GRAPHICS_H

#include <S.h>

#ifdef __cplusplus
extern "C" {
#endif

struct device_record;

/* Unit codes. */
enum {
    S_UNITS_DEVICE = 0,    /* rasters */
    S_UNITS_NDC = 1,       /* device fractions, from raster 0 */
    S_UNITS_OMA1 = 2,      /* outer margins of sides 1 to 4: 2 .. 5 */
    S_UNITS_MAR1 = 8,      /* margins of sides 1 to 4: 8 .. 11 */
    S_UNITS_USER = 12,
    S_UNITS_INCHES = 13,
    S_UNITS_LINES = 14,    /* margin lines */
    S_UNITS_CHARS = 15     /* character units */
};

S_EXPORT struct device_record *S_current_record(void);

S_EXPORT double GConvertXUnits(double x, int from, int to, struct device_record *dd);
S_EXPORT double GConvertYUnits(double y, int from, int to, struct device_record *dd);
S_EXPORT void GConvert(double *x, double *y, int from, int to, struct device_record *dd);
S_EXPORT double GStrWidth(const char *s, int units, struct device_record *dd);
S_EXPORT double GStrHeight(const char *s, int units, struct device_record *dd);
S_EXPORT void char_metrics(int c, int units, double *ascent, double *descent, double *width,
                           struct device_record *dd);
S_EXPORT void GPolyline(int n, const double *x, const double *y, int units, struct device_record *dd);
S_EXPORT void GText(double x, double y, const char *s, double xc, double yc, double rot,
                    struct device_record *dd);

S_EXPORT void GMathText(double x, double y, int units, s_object *expr, double xc, double yc, double rot,
                        struct device_record *dd);
S_EXPORT void GMMathText(s_object *expr, int side, double line, int outer, double at, int las,
                         struct device_record *dd);
S_EXPORT double GExpressionWidth(s_object *expr, int units, struct device_record *dd);
S_EXPORT double GExpressionHeight(s_object *expr, int units, struct device_record *dd);
S_EXPORT s_object *smathtext(s_object *x, s_object *y, s_object *expr, s_object *ignored, s_object *rot);
/* The margin form: side, line, outer, at, las as GMMathText takes them. */
S_EXPORT s_object *smmathtext(s_object *expr, s_object *side, s_object *line, s_object *outer, s_object *at,
                              s_object *las);

#ifdef __cplusplus
}
#endif

#endif
