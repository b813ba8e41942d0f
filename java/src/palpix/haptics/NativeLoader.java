package palpix.haptics;

import java.io.IOException;
import java.io.InputStream;
import java.net.URISyntaxException;
import java.net.URL;
import java.nio.charset.StandardCharsets;
import java.nio.file.FileAlreadyExistsException;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.StandardCopyOption;
import java.nio.file.attribute.PosixFileAttributes;
import java.nio.file.attribute.PosixFilePermission;
import java.nio.file.attribute.PosixFilePermissions;
import java.nio.file.attribute.UserPrincipal;
import java.security.CodeSource;
import java.security.MessageDigest;
import java.security.NoSuchAlgorithmException;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.EnumSet;
import java.util.HexFormat;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import java.util.Properties;
import java.util.Set;

/**
 * Loads the native library, trying these places in turn and taking the first that loads:
 *
 * <ol>
 *   <li>the folders of the system property {@value #PATH_PROPERTY}, when it is given;
 *   <li>when these classes are linked into the runtime image (jlink, jpackage), the image's own
 *       library folder, where the module's jmod put the libraries;
 *   <li>the library folder of an installed palpix, found from the folder of this jar;
 *   <li>the folders of {@code java.library.path};
 *   <li>the copy this jar carries for the platform, extracted once into a private cache folder
 *       named by the copy's hash: under {@value #CACHE_PROPERTY} when that is given, else under
 *       the user's cache ({@code $XDG_CACHE_HOME}, else {@code $HOME/.cache}, else {@code
 *       user.home}'s).
 * </ol>
 *
 * <p>When none loads, one {@link UnsatisfiedLinkError} lists every place tried and why each
 * failed. When the JVM denies this module native access, the first load throws one that names
 * the option to add, and no other place is tried. The cache is safe to share between JVMs that
 * start at once (each file is written under a name of its own and renamed into place) and
 * against files planted by another user (the folders are made 0700, and every folder and file
 * must be the user's own and writable by no one else, or it is refused). Not thread-safe: the
 * caller loads once, under a lock.
 */
final class NativeLoader {
    /** Folders to look in first, separated as on {@code java.library.path}. */
    static final String PATH_PROPERTY = "palpix.library.path";
    /** The folder that holds the extracted copies, instead of the user's cache. */
    static final String CACHE_PROPERTY = "palpix.cache.dir";
    /** The jar's resources, relative to this package. */
    private static final String RESOURCES = "natives/";
    /** What an installed palpix's jar says about where its JNI library is. */
    private static final String INSTALLED_LAYOUT = RESOURCES + "installed.properties";
    private static final String JAR_TO_LIBRARY = "jar.to.library";
    /** In each platform's folder: its libraries, one a line, each after those it needs. */
    private static final String LIBRARY_LIST = "libraries";
    /** The cache folder's name under the user's cache. */
    private static final String CACHE_NAME = "palpix";
    /** The URL scheme of classes linked into the runtime image. */
    private static final String RUNTIME_IMAGE_SCHEME = "jrt";
    /** The runtime image's folder of native libraries, under java.home: jlink puts a jmod's there. */
    private static final String RUNTIME_LIBRARY_FOLDER = "lib";
    /** Linux's folder of the calling process, owned by the user it runs as. */
    private static final String PROCESS_FOLDER = "/proc/self/";
    /** Hex digits of the content hash that name a cache folder (128 bits). */
    private static final int HASH_DIGITS = 32;
    /** The java option that grants native access, and its word for the class path. */
    private static final String NATIVE_ACCESS_OPTION = "--enable-native-access=";
    private static final String ALL_UNNAMED = "ALL-UNNAMED";
    private static final Set<PosixFilePermission> PRIVATE_FOLDER =
            PosixFilePermissions.fromString("rwx------");
    private static final Set<PosixFilePermission> EXTRACTED_FILE =
            PosixFilePermissions.fromString("r-x------");
    private static final Set<PosixFilePermission> WRITABLE_BY_OTHERS = EnumSet.of(
            PosixFilePermission.GROUP_WRITE, PosixFilePermission.OTHERS_WRITE);

    private final String fileName;
    /** One line for each place tried: where, and why it did not load. */
    private final List<String> tried = new ArrayList<>();

    private NativeLoader(String libraryName) {
        fileName = System.mapLibraryName(libraryName);
    }

    /**
     * Loads the library {@code libraryName} (e.g. "palpix_haptics" for libpalpix_haptics.so).
     *
     * @throws UnsatisfiedLinkError if no place gave a library that loads; its message lists them
     */
    static void load(String libraryName) {
        NativeLoader loader = new NativeLoader(libraryName);
        if (loader.fromFolders(PATH_PROPERTY)
                || loader.fromRuntimeImage()
                || loader.installed()
                || loader.fromFolders("java.library.path")
                || loader.extracted()) {
            return;
        }
        throw new UnsatisfiedLinkError("palpix: cannot load its native library " + loader.fileName
                + "; tried, in this order:\n  " + String.join("\n  ", loader.tried));
    }

    /** The folders that the system property {@code property} lists. */
    private boolean fromFolders(String property) {
        String path = System.getProperty(property);
        if (path == null || path.isEmpty()) {
            tried.add(property + ": not set");
            return false;
        }
        for (String folder : path.split(java.io.File.pathSeparator)) {
            if (!folder.isEmpty() && loadFile(property, Paths.get(folder).resolve(fileName))) {
                return true;
            }
        }
        return false;
    }

    /**
     * The runtime image's library folder, when these classes are linked into the image: the
     * module's jmod put its libraries there. Not a place otherwise, so not listed then.
     */
    private boolean fromRuntimeImage() {
        URL location = ownLocation();
        if (location == null || !location.getProtocol().equals(RUNTIME_IMAGE_SCHEME)) {
            return false;
        }
        String where = "the runtime image " + location;
        List<String> names;
        try {
            names = listed(platform());
        } catch (IOException unreadable) {
            tried.add(where + ": " + unreadable.getMessage());
            return false;
        }
        if (names == null) {
            tried.add(where + ": the module lists no libraries for " + platform());
            return false;
        }
        Path folder = Paths.get(System.getProperty("java.home"), RUNTIME_LIBRARY_FOLDER);
        for (String name : names) {
            if (!loadFile(where, folder.resolve(name))) return false;
        }
        return true;
    }

    /** The installed layout: the library's folder relative to the real folder of this jar. */
    private boolean installed() {
        String where = "the installed layout";
        Properties layout = new Properties();
        try (InputStream in = NativeLoader.class.getResourceAsStream(INSTALLED_LAYOUT)) {
            if (in == null) {
                tried.add(where + ": this jar does not come from an installed palpix");
                return false;
            }
            layout.load(in);
        } catch (IOException unreadable) {
            tried.add(where + ": " + INSTALLED_LAYOUT + " cannot be read (" + unreadable + ")");
            return false;
        }
        Path jar;
        try {
            jar = ownJar();
        } catch (IOException notAJar) {
            tried.add(where + ": " + notAJar.getMessage());
            return false;
        }
        Path folder = jar.getParent().resolve(layout.getProperty(JAR_TO_LIBRARY, "")).normalize();
        return loadFile(where + " beside " + jar, folder.resolve(fileName));
    }

    /** Where these classes come from: a jar, a folder, the runtime image; null if unknown. */
    private static URL ownLocation() {
        CodeSource source = NativeLoader.class.getProtectionDomain().getCodeSource();
        return source == null ? null : source.getLocation();
    }

    /** The real path of the jar that holds these classes. */
    private static Path ownJar() throws IOException {
        URL location = ownLocation();
        if (location == null) throw new IOException("the classes come from no known place");
        Path path;
        try {
            path = Paths.get(location.toURI());
        } catch (URISyntaxException | IllegalArgumentException notAFile) {
            throw new IOException("the classes come from " + location + ", not a file");
        }
        if (!Files.isRegularFile(path)) throw new IOException(path + " is not a jar");
        return path.toRealPath();
    }

    /** The jar's own copy for this platform, extracted into the user's cache. */
    private boolean extracted() {
        String platform = platform();
        String where = "the jar's own copy for " + platform;
        Map<String, byte[]> libraries;
        try {
            libraries = bundled(platform);
        } catch (IOException unreadable) {
            tried.add(where + ": " + unreadable.getMessage());
            return false;
        }
        if (libraries == null) {
            tried.add(where + ": this jar holds none");
            return false;
        }
        if (!libraries.containsKey(fileName)) {
            tried.add(where + ": this jar holds no " + fileName);
            return false;
        }
        Path folder;
        try {
            folder = extract(libraries);
        } catch (IOException failed) {
            // The refusals say it all; the file system's own failures say more with their kind.
            tried.add(where + ": "
                    + (failed.getClass() == IOException.class ? failed.getMessage() : failed));
            return false;
        }
        // Dependencies first, from this folder: a library of the same name elsewhere on
        // LD_LIBRARY_PATH would come before the JNI library's RUNPATH.
        for (String name : libraries.keySet()) {
            if (!loadFile(where, folder.resolve(name))) return false;
        }
        return true;
    }

    /** "linux-x86_64" and the like, as the build names the platform's folder. */
    private static String platform() {
        String os = System.getProperty("os.name").toLowerCase(Locale.ROOT).replace(' ', '_');
        String arch = System.getProperty("os.arch").toLowerCase(Locale.ROOT);
        if (arch.equals("amd64")) arch = "x86_64";
        return os + "-" + arch;
    }

    /** The platform's libraries by file name, in load order; null when the jar has none. */
    private static Map<String, byte[]> bundled(String platform) throws IOException {
        List<String> names = listed(platform);
        if (names == null) return null;
        Map<String, byte[]> libraries = new LinkedHashMap<>();
        for (String name : names) {
            byte[] content = resource(RESOURCES + platform + "/" + name);
            if (content == null) throw new IOException("this jar lists " + name + " but lacks it");
            libraries.put(name, content);
        }
        return libraries;
    }

    /** The names of the platform's libraries, in load order; null when the module lists none. */
    private static List<String> listed(String platform) throws IOException {
        byte[] list = resource(RESOURCES + platform + "/" + LIBRARY_LIST);
        if (list == null) return null;
        List<String> names = new ArrayList<>();
        for (String name : new String(list, StandardCharsets.UTF_8).split("\n")) {
            if (!name.isEmpty()) names.add(name);
        }
        return names;
    }

    private static byte[] resource(String name) throws IOException {
        try (InputStream in = NativeLoader.class.getResourceAsStream(name)) {
            return in == null ? null : in.readAllBytes();
        }
    }

    /**
     * Makes sure that the cache folder named by the libraries' hash holds them, writing each
     * one that is missing or differs; returns the folder.
     */
    private static Path extract(Map<String, byte[]> libraries) throws IOException {
        // The process's own folder belongs to the user it runs as, whether or not that user
        // has a name.
        UserPrincipal user = Files.getOwner(Paths.get(PROCESS_FOLDER));
        Path cache = cacheFolder();
        Path parent = cache.getParent();
        if (parent != null) Files.createDirectories(parent);
        Path palpix = privateFolder(cache, user);
        Path folder = privateFolder(palpix.resolve(hash(libraries)), user);
        for (Map.Entry<String, byte[]> library : libraries.entrySet()) {
            Path file = folder.resolve(library.getKey());
            if (!holds(file, library.getValue(), user)) {
                write(file, library.getValue());
                if (!holds(file, library.getValue(), user)) {
                    throw new IOException(file + " changed while it was written");
                }
            }
        }
        return folder;
    }

    /** The folder that holds the hash folders: {@value #CACHE_PROPERTY}, or the user's own. */
    private static Path cacheFolder() throws IOException {
        String chosen = System.getProperty(CACHE_PROPERTY);
        if (chosen == null || chosen.isEmpty()) return userCache().resolve(CACHE_NAME);
        Path folder = Paths.get(chosen);
        if (!folder.isAbsolute()) {
            throw new IOException(CACHE_PROPERTY + " is \"" + chosen + "\", not an absolute path");
        }
        return folder;
    }

    /**
     * $XDG_CACHE_HOME, else $HOME/.cache, each when it is an absolute path, else the cache under
     * {@code user.home}: the environment first, as every other program of the user's session
     * finds its cache, also when HOME was set apart from the password entry (a sandbox, a
     * test); the ownership checks refuse a folder that is not the user's either way.
     */
    private static Path userCache() throws IOException {
        String xdg = System.getenv("XDG_CACHE_HOME");
        if (isAbsolute(xdg)) return Paths.get(xdg);
        String home = System.getenv("HOME");
        if (!isAbsolute(home)) home = System.getProperty("user.home");
        if (!isAbsolute(home)) {
            throw new IOException("no cache folder: neither XDG_CACHE_HOME nor HOME is an absolute "
                    + "path, nor is user.home, \"" + home + "\"");
        }
        return Paths.get(home, ".cache");
    }

    private static boolean isAbsolute(String path) {
        return path != null && !path.isEmpty() && Paths.get(path).isAbsolute();
    }

    /** Makes the folder 0700 if missing; refuses one that is not the user's alone to write. */
    private static Path privateFolder(Path folder, UserPrincipal user) throws IOException {
        try {
            Files.createDirectory(folder, PosixFilePermissions.asFileAttribute(PRIVATE_FOLDER));
        } catch (FileAlreadyExistsException made) {
            // By another JVM, or by an earlier run: checked below either way.
        }
        PosixFileAttributes attributes = attributes(folder);
        if (!attributes.isDirectory()) throw refused(folder, "is not a folder");
        checkOwn(folder, attributes, user);
        return folder;
    }

    /** Whether the file holds exactly {@code content}; refuses a file the user does not own. */
    private static boolean holds(Path file, byte[] content, UserPrincipal user)
            throws IOException {
        if (!Files.exists(file, LinkOption.NOFOLLOW_LINKS)) return false;
        PosixFileAttributes attributes = attributes(file);
        if (!attributes.isRegularFile()) throw refused(file, "is not a regular file");
        checkOwn(file, attributes, user);
        return attributes.size() == content.length
                && Arrays.equals(Files.readAllBytes(file), content);
    }

    private static void checkOwn(Path path, PosixFileAttributes attributes, UserPrincipal user)
            throws IOException {
        if (!attributes.owner().equals(user)) {
            throw refused(path, "belongs to " + attributes.owner().getName() + ", not to "
                    + user.getName());
        }
        Set<PosixFilePermission> othersMayWrite = EnumSet.copyOf(WRITABLE_BY_OTHERS);
        othersMayWrite.retainAll(attributes.permissions());
        if (!othersMayWrite.isEmpty()) {
            throw refused(path, "may be written by others ("
                    + PosixFilePermissions.toString(attributes.permissions()) + ")");
        }
    }

    private static IOException refused(Path path, String why) {
        return new IOException(path + " " + why + ": refused");
    }

    private static PosixFileAttributes attributes(Path path) throws IOException {
        return Files.readAttributes(path, PosixFileAttributes.class, LinkOption.NOFOLLOW_LINKS);
    }

    /** Writes under a name of its own, then renames into place: a reader sees all or nothing. */
    private static void write(Path file, byte[] content) throws IOException {
        Path part = Files.createTempFile(file.getParent(), file.getFileName() + ".", ".part");
        try {
            Files.write(part, content);
            Files.setPosixFilePermissions(part, EXTRACTED_FILE);
            Files.move(part, file, StandardCopyOption.ATOMIC_MOVE);
        } finally {
            Files.deleteIfExists(part);
        }
    }

    /** The first hex digits of SHA-256 over each library's name and content. */
    private static String hash(Map<String, byte[]> libraries) {
        MessageDigest digest;
        try {
            digest = MessageDigest.getInstance("SHA-256");
        } catch (NoSuchAlgorithmException everyJavaHasIt) {
            throw new IllegalStateException(everyJavaHasIt);
        }
        for (Map.Entry<String, byte[]> library : libraries.entrySet()) {
            digest.update(library.getKey().getBytes(StandardCharsets.UTF_8));
            digest.update((byte) 0);
            digest.update(library.getValue());
        }
        return HexFormat.of().formatHex(digest.digest()).substring(0, HASH_DIGITS);
    }

    /** Loads the file when it exists; notes why not otherwise. */
    private boolean loadFile(String where, Path file) {
        if (!Files.isRegularFile(file)) {
            tried.add(where + ": " + file + ": no such file");
            return false;
        }
        try {
            System.load(file.toAbsolutePath().toString());
            return true;
        } catch (UnsatisfiedLinkError failed) {
            tried.add(where + ": " + file + ": " + failed.getMessage());
            return false;
        } catch (IllegalCallerException denied) {
            throw nativeAccessDenied(denied);
        }
    }

    /**
     * The JVM refuses this module every load ({@code --illegal-native-access=deny}): the error
     * names the option that grants it, for the module these classes are in.
     */
    private UnsatisfiedLinkError nativeAccessDenied(IllegalCallerException denied) {
        Module module = NativeLoader.class.getModule();
        String granted = module.isNamed() ? module.getName() : ALL_UNNAMED;
        String whom = module.isNamed() ? "the module " + granted : "the class path";
        UnsatisfiedLinkError error = new UnsatisfiedLinkError("palpix: cannot load its native "
                + "library " + fileName + ": the JVM denies native access to " + whom
                + "; run java with " + NATIVE_ACCESS_OPTION + granted);
        error.initCause(denied);
        return error;
    }
}
