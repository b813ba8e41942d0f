package palpix.demo;

import java.io.ByteArrayInputStream;
import java.io.DataInputStream;
import java.io.EOFException;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.Arrays;

/**
 * The cookie that lets a client onto a display, from the user's authority file ({@code
 * XAUTHORITY}, else {@code ~/.Xauthority}), as Xlib finds it. A display without one (a private
 * Xvfb, say) takes no cookie.
 */
final class XAuthority {
    static final String MIT_MAGIC_COOKIE = "MIT-MAGIC-COOKIE-1";
    /** The address family of an entry for any host. */
    private static final int FAMILY_WILD = 65535;
    private static final String LOOPBACK = "localhost";
    private static final Path HOST_NAME = Paths.get("/proc/sys/kernel/hostname");

    /** An authorisation protocol's name and data; both empty for none. */
    static final class Cookie {
        static final Cookie NONE = new Cookie(new byte[0], new byte[0]);
        final byte[] name;
        final byte[] data;

        Cookie(byte[] name, byte[] data) {
            this.name = name;
            this.data = data;
        }
    }

    private XAuthority() {}

    /**
     * The cookie for display {@code number} on {@code host} (empty: this machine's local
     * socket), or {@link Cookie#NONE} when the file holds none, or there is no file. This
     * machine's entries are filed under its name, whether reached by socket or by loopback.
     */
    static Cookie cookie(String host, String number) {
        Path file = file();
        if (file == null || !Files.isReadable(file)) return Cookie.NONE;
        try {
            boolean here = host.isEmpty() || host.equals(LOOPBACK);
            return cookie(Files.readAllBytes(file), here ? localHost() : host, number);
        } catch (IOException unreadable) {
            return Cookie.NONE; // the server then says whether it wants one
        }
    }

    /** The first MIT cookie in the file's bytes for that host and display. */
    static Cookie cookie(byte[] file, String host, String number) throws IOException {
        byte[] hostBytes = host.getBytes(StandardCharsets.ISO_8859_1);
        byte[] numberBytes = number.getBytes(StandardCharsets.ISO_8859_1);
        DataInputStream in = new DataInputStream(new ByteArrayInputStream(file));
        try {
            while (true) {
                int family = in.readUnsignedShort();
                byte[] address = field(in);
                byte[] display = field(in);
                byte[] name = field(in);
                byte[] data = field(in);
                boolean hostFits = family == FAMILY_WILD || Arrays.equals(address, hostBytes);
                boolean displayFits = display.length == 0 || Arrays.equals(display, numberBytes);
                if (hostFits && displayFits && new String(name, StandardCharsets.ISO_8859_1)
                        .equals(MIT_MAGIC_COOKIE)) {
                    return new Cookie(name, data);
                }
            }
        } catch (EOFException end) {
            return Cookie.NONE;
        }
    }

    private static byte[] field(DataInputStream in) throws IOException {
        byte[] bytes = new byte[in.readUnsignedShort()];
        in.readFully(bytes);
        return bytes;
    }

    private static Path file() {
        String named = System.getenv("XAUTHORITY");
        if (named != null && !named.isEmpty()) return Paths.get(named);
        String home = System.getProperty("user.home");
        return home == null ? null : Paths.get(home, ".Xauthority");
    }

    private static String localHost() throws IOException {
        return Files.readString(HOST_NAME).trim();
    }
}
