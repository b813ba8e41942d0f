package palpix.demo;

import java.awt.Rectangle;
import java.io.IOException;
import java.net.InetSocketAddress;
import java.net.SocketAddress;
import java.net.StandardProtocolFamily;
import java.net.UnixDomainSocketAddress;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.channels.SocketChannel;
import java.nio.charset.StandardCharsets;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * A connection of its own to the X server, for the few questions about other clients' windows
 * that AWT cannot answer: where the window manager put the haptic window. It speaks the core
 * protocol's handful of requests needed for that, one at a time, and selects no events. One
 * thread only.
 */
final class XConnection implements AutoCloseable {
    /** "host:display.screen"; an empty host or "unix" is the local socket. */
    private static final Pattern DISPLAY_NAME = Pattern.compile("(.*):(\\d+)(?:\\.(\\d+))?");
    private static final String SOCKET_FOLDER = "/tmp/.X11-unix/X";
    private static final int TCP_BASE_PORT = 6000;
    private static final byte LITTLE_ENDIAN = 0x6c; // 'l'
    private static final int PROTOCOL_MAJOR = 11;
    private static final int SETUP_SUCCESS = 1;
    private static final int REPLY = 1;
    private static final int ERROR = 0;
    private static final int PACKET = 32; // [bytes] an error, an event, a reply's fixed part
    // Requests.
    private static final int GET_GEOMETRY = 14;
    private static final int QUERY_TREE = 15;
    private static final int INTERN_ATOM = 16;
    private static final int GET_PROPERTY = 20;
    // Predefined atoms.
    static final int WM_NAME = 39;
    private static final int ANY_PROPERTY_TYPE = 0;
    /** Longest property value read [4-byte units]: a title or a pid, never more. */
    private static final int PROPERTY_LIMIT = 1024;

    private final SocketChannel channel;
    private final int root;
    private final ByteBuffer header =
            ByteBuffer.allocate(PACKET).order(ByteOrder.LITTLE_ENDIAN);

    private XConnection(SocketChannel channel, int screen) throws IOException {
        this.channel = channel;
        root = setUp(screen);
    }

    /**
     * Connects to the display named as in {@code DISPLAY}, with the cookie of the user's
     * authority file when it holds one for that display.
     *
     * @throws IOException if the name is not a display's, or the server refuses or is not there
     */
    static XConnection open(String display) throws IOException {
        Matcher name = DISPLAY_NAME.matcher(display == null ? "" : display);
        if (!name.matches()) throw new IOException("not an X display name: \"" + display + "\"");
        String host = name.group(1);
        String number = name.group(2);
        int screen = name.group(3) == null ? 0 : Integer.parseInt(name.group(3));
        boolean local = host.isEmpty() || host.equals("unix");
        SocketAddress address = local
                ? UnixDomainSocketAddress.of(SOCKET_FOLDER + number)
                : new InetSocketAddress(host, TCP_BASE_PORT + Integer.parseInt(number));
        SocketChannel channel = local ? SocketChannel.open(StandardProtocolFamily.UNIX)
                                      : SocketChannel.open();
        try {
            channel.connect(address);
            channel.write(setupRequest(XAuthority.cookie(local ? "" : host, number)));
            return new XConnection(channel, screen);
        } catch (IOException | RuntimeException failed) {
            channel.close();
            throw failed;
        }
    }

    /** The root window of the display's screen. */
    int root() {
        return root;
    }

    /**
     * The window's parent and children, bottom to top: {parent, child...}; {0} for a window
     * gone meanwhile.
     */
    int[] tree(int window) throws IOException {
        ByteBuffer reply = requestOrNull(QUERY_TREE, 0, window);
        if (reply == null) return new int[] {0};
        int count = reply.getShort(16) & 0xffff;
        int[] tree = new int[count + 1];
        tree[0] = reply.getInt(12);
        for (int i = 0; i < count; i++) tree[i + 1] = reply.getInt(PACKET + 4 * i);
        return tree;
    }

    /** The window's box in its parent's coordinates, its border included [pixels]. */
    Rectangle geometry(int window) throws IOException {
        ByteBuffer reply = request(GET_GEOMETRY, 0, window);
        int border = reply.getShort(20) & 0xffff;
        return new Rectangle(reply.getShort(12), reply.getShort(14),
                (reply.getShort(16) & 0xffff) + 2 * border,
                (reply.getShort(18) & 0xffff) + 2 * border);
    }

    /** The atom of that name, or 0 when the server has none yet. */
    int atom(String name) throws IOException {
        byte[] text = name.getBytes(StandardCharsets.ISO_8859_1);
        ByteBuffer body = ByteBuffer.allocate(4 + padded(text.length))
                .order(ByteOrder.LITTLE_ENDIAN);
        body.putShort((short) text.length).putShort((short) 0).put(text);
        return request(INTERN_ATOM, 1, body.array()).getInt(8);
    }

    /**
     * A property's value, as bytes; null when the window has none (or is gone: windows of other
     * clients come and go).
     */
    byte[] property(int window, int atom) throws IOException {
        ByteBuffer body = ByteBuffer.allocate(20).order(ByteOrder.LITTLE_ENDIAN);
        body.putInt(window).putInt(atom).putInt(ANY_PROPERTY_TYPE).putInt(0)
                .putInt(PROPERTY_LIMIT);
        ByteBuffer reply = requestOrNull(GET_PROPERTY, 0, body.array());
        if (reply == null || reply.getInt(8) == 0) return null; // no such window, or property
        int format = reply.get(1) & 0xff; // bits a unit
        int length = reply.getInt(16) * (format / 8);
        byte[] value = new byte[length];
        reply.get(PACKET, value);
        return value;
    }

    @Override
    public void close() throws IOException {
        channel.close();
    }

    private static ByteBuffer setupRequest(XAuthority.Cookie cookie) {
        ByteBuffer setup = ByteBuffer.allocate(12 + padded(cookie.name.length)
                + padded(cookie.data.length)).order(ByteOrder.LITTLE_ENDIAN);
        setup.put(LITTLE_ENDIAN).put((byte) 0).putShort((short) PROTOCOL_MAJOR).putShort((short) 0)
                .putShort((short) cookie.name.length).putShort((short) cookie.data.length)
                .putShort((short) 0);
        setup.put(cookie.name).position(12 + padded(cookie.name.length));
        setup.put(cookie.data).position(setup.capacity());
        return setup.flip();
    }

    /** Reads the server's answer to the set-up; returns the screen's root window. */
    private int setUp(int screen) throws IOException {
        ByteBuffer start = read(8);
        ByteBuffer rest = read(4 * (start.getShort(6) & 0xffff));
        if (start.get(0) != SETUP_SUCCESS) {
            int reasonLength = start.get(1) & 0xff;
            String reason = new String(rest.array(), 0,
                    Math.min(reasonLength, rest.capacity()), StandardCharsets.ISO_8859_1);
            throw new IOException("the X server refused the connection: " + reason.trim());
        }
        // Offsets below count from the end of the first 8 bytes.
        int vendorLength = rest.getShort(16) & 0xffff;
        int screens = rest.get(20) & 0xff;
        int formats = rest.get(21) & 0xff;
        if (screen >= screens) throw new IOException("the display has no screen " + screen);
        int at = 32 + padded(vendorLength) + 8 * formats;
        for (int i = 0; i < screen; i++) at = afterScreen(rest, at);
        return rest.getInt(at);
    }

    /** Where the screen that starts at {@code at} ends, its depths and visuals included. */
    private static int afterScreen(ByteBuffer setup, int at) {
        int depths = setup.get(at + 39) & 0xff;
        at += 40;
        for (int i = 0; i < depths; i++) {
            int visuals = setup.getShort(at + 2) & 0xffff;
            at += 8 + 24 * visuals;
        }
        return at;
    }

    private ByteBuffer request(int opcode, int data, int window) throws IOException {
        return request(opcode, data, windowBody(window));
    }

    private ByteBuffer requestOrNull(int opcode, int data, int window) throws IOException {
        return requestOrNull(opcode, data, windowBody(window));
    }

    private static byte[] windowBody(int window) {
        return ByteBuffer.allocate(4).order(ByteOrder.LITTLE_ENDIAN).putInt(window).array();
    }

    private ByteBuffer request(int opcode, int data, byte[] body) throws IOException {
        ByteBuffer reply = requestOrNull(opcode, data, body);
        if (reply == null) throw new IOException("the X server refused request " + opcode);
        return reply;
    }

    /** Sends one request and waits for its reply; null for an error (a window gone, say). */
    private ByteBuffer requestOrNull(int opcode, int data, byte[] body) throws IOException {
        ByteBuffer request = ByteBuffer.allocate(4 + body.length).order(ByteOrder.LITTLE_ENDIAN);
        request.put((byte) opcode).put((byte) data).putShort((short) (1 + body.length / 4))
                .put(body);
        channel.write(request.flip());
        while (true) {
            header.clear();
            readFully(header);
            int kind = header.get(0) & 0xff;
            if (kind == ERROR) return null;
            if (kind != REPLY) continue; // an event sent to every client, not asked for
            int extra = 4 * header.getInt(4);
            ByteBuffer reply = ByteBuffer.allocate(PACKET + extra).order(ByteOrder.LITTLE_ENDIAN);
            reply.put(header.flip());
            readFully(reply);
            return reply.clear();
        }
    }

    private ByteBuffer read(int bytes) throws IOException {
        ByteBuffer buffer = ByteBuffer.allocate(bytes).order(ByteOrder.LITTLE_ENDIAN);
        readFully(buffer);
        return buffer.clear();
    }

    private void readFully(ByteBuffer buffer) throws IOException {
        while (buffer.hasRemaining()) {
            if (channel.read(buffer) < 0) throw new IOException("the X server hung up");
        }
    }

    /** A length rounded up to the protocol's 4-byte units. */
    private static int padded(int length) {
        return (length + 3) & ~3;
    }
}
