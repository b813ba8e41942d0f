package org.example.rehab_lab;

/** The listener of this package's host; keeps the last report and counts them. */
public class HapticListener {
    public String command;
    public String args;
    public int id;
    public int count;

    public void addMessage(String command, String args, int id) {
        this.command = command;
        this.args = args;
        this.id = id;
        count++;
    }
}
