package org.apache.log4j;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;

/** Test double of the logging category: keeps every line as "LEVEL name: text". */
public class Category {
    private static final HashMap<String, Category> categories = new HashMap<>();
    private static final List<String> lines = new ArrayList<>();
    private static int lookups;

    private final String name;

    private Category(String name) { this.name = name; }

    public static synchronized Category getInstance(String name) {
        ++lookups;
        return categories.computeIfAbsent(name, Category::new);
    }

    public static synchronized List<String> lines() { return new ArrayList<>(lines); }
    public static synchronized int lookups() { return lookups; }
    public static synchronized void clear() {
        lines.clear();
        lookups = 0;
    }

    private void log(String level, Object message) {
        synchronized (Category.class) {
            lines.add(level + " " + name + ": " + message);
        }
    }

    public void debug(Object message) { log("DEBUG", message); }
    public void info(Object message) { log("INFO", message); }
    public void warn(Object message) { log("WARN", message); }
    public void error(Object message) { log("ERROR", message); }
    public void fatal(Object message) { log("FATAL", message); }
}
