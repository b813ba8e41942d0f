package palpix.bridge.test;

import java.net.URL;
import java.net.URLClassLoader;
import java.nio.file.Path;

/** A host loaded from its own jar alone, by a loader that sees nothing of the class path. */
public final class IsolatedHost {
    private IsolatedHost() {}

    public static Object make(String hostJar, String className) throws Exception {
        URL[] jar = {Path.of(hostJar).toUri().toURL()};
        ClassLoader loader = new URLClassLoader(jar, ClassLoader.getPlatformClassLoader());
        return loader.loadClass(className).getConstructor().newInstance();
    }
}
