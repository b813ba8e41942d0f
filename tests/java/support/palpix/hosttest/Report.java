package palpix.hosttest;

import java.util.Objects;

/** One report as a child host printed it: "report COMMAND ARGS ID", tab-separated. */
public final class Report {
    private static final String PREFIX = "report" + HostShell.FIELD_SEPARATOR;

    public final String command;
    public final String args;
    public final int id;

    public Report(String command, String args, int id) {
        this.command = command;
        this.args = args;
        this.id = id;
    }

    public static boolean isReport(String line) {
        return line.startsWith(PREFIX);
    }

    public static Report parse(String line) {
        String[] fields = line.split(HostShell.FIELD_SEPARATOR, -1);
        if (!isReport(line) || fields.length != 4) {
            throw new IllegalArgumentException("not a report line: \"" + line + "\"");
        }
        return new Report(fields[1], fields[2], Integer.parseInt(fields[3]));
    }

    public boolean is(String command, String args) {
        return this.command.equals(command) && this.args.equals(args);
    }

    @Override
    public boolean equals(Object other) {
        if (!(other instanceof Report)) return false;
        Report that = (Report) other;
        return command.equals(that.command) && args.equals(that.args) && id == that.id;
    }

    @Override
    public int hashCode() {
        return Objects.hash(command, args, id);
    }

    @Override
    public String toString() {
        return command + " \"" + args + "\" " + id;
    }
}
