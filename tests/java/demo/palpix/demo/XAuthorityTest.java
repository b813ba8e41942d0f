package palpix.demo;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;

import java.io.ByteArrayOutputStream;
import java.io.DataOutputStream;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.util.stream.Stream;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/** Which cookie of an authority file opens which display, as Xlib picks it. */
class XAuthorityTest {
    private static final int LOCAL = 256;
    private static final int WILD = 65535;
    private static final int INTERNET = 0;
    private static final String MIT = XAuthority.MIT_MAGIC_COOKIE;

    static Stream<Arguments> files() throws IOException {
        byte[] ours = {1, 2, 3};
        byte[] other = {9, 9};
        return Stream.of(
                Arguments.of("this host, this display", file(entry(LOCAL, "vm", "0", MIT, ours)),
                        "0", ours),
                Arguments.of("another display first", file(entry(LOCAL, "vm", "1", MIT, other),
                        entry(LOCAL, "vm", "0", MIT, ours)), "0", ours),
                Arguments.of("another host first", file(entry(LOCAL, "box", "0", MIT, other),
                        entry(LOCAL, "vm", "0", MIT, ours)), "0", ours),
                Arguments.of("another protocol first", file(entry(LOCAL, "vm", "0",
                        "XDM-AUTHORIZATION-1", other), entry(LOCAL, "vm", "0", MIT, ours)), "0",
                        ours),
                Arguments.of("any host (xvfb-run's)", file(entry(WILD, "", "7", MIT, ours)), "7",
                        ours),
                Arguments.of("any display", file(entry(LOCAL, "vm", "", MIT, ours)), "12", ours),
                Arguments.of("an address by number does not name the host",
                        file(entry(INTERNET, "\u007f\u0000\u0000\u0001", "0", MIT, other)), "0",
                        null),
                Arguments.of("none for the display", file(entry(LOCAL, "vm", "3", MIT, other)),
                        "0", null),
                Arguments.of("an empty file", new byte[0], "0", null),
                Arguments.of("a file cut short", cut(file(entry(LOCAL, "vm", "0", MIT, ours))),
                        "0", null));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("files")
    void cookieFor(String name, byte[] file, String display, byte[] expected) throws IOException {
        XAuthority.Cookie cookie = XAuthority.cookie(file, "vm", display);
        assertArrayEquals(expected == null ? new byte[0] : expected, cookie.data);
        assertArrayEquals(expected == null ? new byte[0] : MIT.getBytes(StandardCharsets.US_ASCII),
                cookie.name);
    }

    private static byte[] entry(int family, String address, String display, String name,
            byte[] data) throws IOException {
        ByteArrayOutputStream bytes = new ByteArrayOutputStream();
        DataOutputStream out = new DataOutputStream(bytes);
        out.writeShort(family);
        for (byte[] field : new byte[][] {address.getBytes(StandardCharsets.ISO_8859_1),
                 display.getBytes(StandardCharsets.ISO_8859_1),
                 name.getBytes(StandardCharsets.ISO_8859_1), data}) {
            out.writeShort(field.length);
            out.write(field);
        }
        return bytes.toByteArray();
    }

    private static byte[] file(byte[]... entries) throws IOException {
        ByteArrayOutputStream bytes = new ByteArrayOutputStream();
        for (byte[] entry : entries) bytes.write(entry);
        return bytes.toByteArray();
    }

    private static byte[] cut(byte[] file) {
        byte[] shorter = new byte[file.length - 1];
        System.arraycopy(file, 0, shorter, 0, shorter.length);
        return shorter;
    }
}
