package palpix.haptics;

import java.util.ArrayList;
import java.util.List;
import java.util.Properties;

/**
 * The simulated device's settings as system properties: {@code palpix.sim.device}, {@code
 * .stylus}, {@code .clock}, {@code .path}, {@code .trace}, {@code .record} and {@code .capture},
 * each with the values, checks and lines of its {@code PALPIX_SIM_} variable, and each winning
 * over it. Taken at each start, so a property set at run time applies to the next session; the
 * simulated device names any other {@code palpix.sim.} property in one line and goes on.
 */
final class SimulatorProperties {
    static final String PREFIX = "palpix.sim.";

    private final String[] names;
    private final String[] values;

    private SimulatorProperties(String[] names, String[] values) {
        this.names = names;
        this.values = values;
    }

    /** The {@code palpix.sim.} properties now, sorted by name; on the starting thread. */
    static SimulatorProperties collect() {
        Properties properties = System.getProperties();
        List<String> found = new ArrayList<>();
        for (String name : properties.stringPropertyNames()) {
            if (name.startsWith(PREFIX)) found.add(name);
        }
        found.sort(null);
        String[] names = found.toArray(new String[0]);
        String[] values = new String[names.length];
        for (int i = 0; i < names.length; i++) values[i] = properties.getProperty(names[i]);
        return new SimulatorProperties(names, values);
    }

    /** On the device thread, just before init: they replace those of the session before. */
    void handToLibrary() {
        HapticDevice.useSimulatorSettings(names, values);
    }
}
