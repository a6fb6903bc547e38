package org.apache.log4j;

import java.util.concurrent.ConcurrentHashMap;

/**
 * The logging categories the mail agent's native library writes to. The stand-in keeps no log
 * configuration: lines at info and above go to standard error (which a server the launcher
 * starts copies to standin.log in the user's state folder); debug lines are dropped.
 */
public class Category {
    private static final ConcurrentHashMap<String, Category> categories = new ConcurrentHashMap<>();

    private final String name;

    private Category(String name) { this.name = name; }

    public static Category getInstance(String name) {
        return categories.computeIfAbsent(name, Category::new);
    }

    private void log(String level, Object message) {
        System.err.println("[" + level + "] " + name + ": " + message);
    }

    public void debug(Object message) {}
    public void info(Object message) { log("INFO", message); }
    public void warn(Object message) { log("WARN", message); }
    public void error(Object message) { log("ERROR", message); }
    public void fatal(Object message) { log("FATAL", message); }
}
