package com.vestrel.orvane.nouns;

import java.util.Map;

public class Person extends BaseNoun {
    public Person(Map<String, Object> properties) { super(properties); }
}
