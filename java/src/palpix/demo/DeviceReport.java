package palpix.demo;

/** One report of the device, as the listener received it. */
final class DeviceReport {
    final String command;
    final String args;
    final int id;

    DeviceReport(String command, String args, int id) {
        this.command = command;
        this.args = args;
        this.id = id;
    }
}
