/* Settings of the simulated device given by its host, beside the PALPIX_SIM_*
 * environment: a Java host passes its palpix.sim.* system properties here. */
#ifndef SIMHAPTICS_HOST_SETTINGS_H
#define SIMHAPTICS_HOST_SETTINGS_H

#ifdef __cplusplus
extern "C" {
#endif

/* `count` settings, each a property name and its value: "palpix.sim.device",
 * "palpix.sim.stylus", "palpix.sim.clock", "palpix.sim.path", "palpix.sim.trace",
 * "palpix.sim.record" and "palpix.sim.capture" take the values of PALPIX_SIM_DEVICE ...
 * PALPIX_SIM_CAPTURE, with the same checks and lines, and each wins over its variable
 * (an empty value too: it gives the setting's default). Any other name is said in one
 * line on standard error and ignored, as an unknown PALPIX_SIM_ variable is; a null
 * name or value counts as not given. The texts are copied. Each call replaces the
 * settings of the call before; they are read at the next hdInitDevice. Any thread. */
void simhapticsUseHostSettings(const char *const *names, const char *const *values, int count);

#ifdef __cplusplus
}
#endif

#endif
