package com.vestrel.orvane.nouns;

import java.util.Map;

public class MailMessage extends BaseNoun {
    public MailMessage(Map<String, Object> properties) { super(properties); }
}
