package com.vestrel.orvane.nouns;

import java.util.HashMap;
import java.util.Map;

/** A noun as the server's Java code holds it: its properties by name, "Type" among them. */
public class BaseNoun {
    private final HashMap<String, Object> properties;

    public BaseNoun(Map<String, Object> properties) {
        this.properties = new HashMap<>(properties);
    }

    public HashMap<String, Object> getProperties() { return properties; }

    public String getURL() { return properties.get("URL") instanceof String s ? s : null; }
}
