package com.vestrel.orvane.nouns;

import java.util.HashMap;
import java.util.Hashtable;
import java.util.Map;

/** Makes the Java noun of a property table; the first class its "Type" names that is known decides. */
public final class NounFactory {
    private static final String PREFIX = "com.vestrel.orvane.nouns.";

    private NounFactory() {}

    public static BaseNoun fromHashtable(Hashtable<String, Object> table) {
        Map<String, Object> properties = new HashMap<>(table);
        String type = table.get("Type") instanceof String s ? s : "";
        for (String cls : type.split(";")) {
            switch (cls.trim()) {
            case PREFIX + "MailMessage":
                return new MailMessage(properties);
            case PREFIX + "Person":
                return new Person(properties);
            default:
                break;
            }
        }
        return new BaseNoun(properties);
    }
}
