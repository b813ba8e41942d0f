package palpix.demo;

/** One report of the device, as the listener received it (the panel has no use for its id). */
final class DeviceReport {
    final String command;
    final String args;

    DeviceReport(String command, String args) {
        this.command = command;
        this.args = args;
    }
}
