package com.vestrel.orvane.vovavarozi;

import com.vestrel.orvane.nouns.BaseNoun;
import com.vestrel.orvane.nouns.MailMessage;
import com.vestrel.orvane.nouns.Person;
import java.util.Vector;

/**
 * The server's interface object for code inside its own process (the mail agent's native
 * library). It forwards to the server that installed itself; before that every call fails.
 */
public class VovavAroziInterface {
    /** What the server does for each call. */
    public interface Backend {
        Object getAgentProperty(String agent, String key, boolean persistent) throws Exception;
        void setAgentProperty(String agent, String key, Object value, boolean persistent) throws Exception;
        void addNoun(BaseNoun noun, boolean force) throws Exception;
        BaseNoun getNoun(BaseNoun noun) throws Exception;
        Object getNounProperty(BaseNoun noun, String key) throws Exception;
        void addMailMessage(MailMessage message, Person sender, Vector<Object> recipients,
                            Vector<Object> attachments, boolean force) throws Exception;
        BaseNoun setActiveNoun(BaseNoun noun) throws Exception;
        void removeNoun(BaseNoun noun) throws Exception;
        void removeAllNouns() throws Exception;
        void syncNoun(Vector<Object> urls) throws Exception;
        boolean doesNounExist(BaseNoun noun) throws Exception;
        Vector<Object> agents(boolean email) throws Exception;
    }

    private static final VovavAroziInterface singleton = new VovavAroziInterface();
    private volatile Backend backend;

    public static VovavAroziInterface getVovavAroziInterfaceSingleton() { return singleton; }

    public static void install(Backend backend) { singleton.backend = backend; }

    private Backend server() {
        Backend b = backend;
        if (b == null) {
            throw new IllegalStateException("the server is not running");
        }
        return b;
    }

    public Object getAgentProperty(String agent, String key) throws Exception {
        return server().getAgentProperty(agent, key, false);
    }
    public void setAgentProperty(String agent, String key, Object value) throws Exception {
        server().setAgentProperty(agent, key, value, false);
    }
    public Object getPersistentAgentProperty(String agent, String key) throws Exception {
        return server().getAgentProperty(agent, key, true);
    }
    public void setPersistentAgentProperty(String agent, String key, Object value) throws Exception {
        server().setAgentProperty(agent, key, value, true);
    }
    /** Nothing to show on the server's side. */
    public void openNoun(BaseNoun noun) throws Exception { server().getNoun(noun); }
    public BaseNoun addNoun(BaseNoun noun, boolean force) throws Exception {
        server().addNoun(noun, force);
        return noun;
    }
    public BaseNoun getNoun(BaseNoun noun) throws Exception { return server().getNoun(noun); }
    public Object getNounProperty(BaseNoun noun, String key) throws Exception {
        return server().getNounProperty(noun, key);
    }
    public BaseNoun getFullNoun(BaseNoun noun) throws Exception { return server().getNoun(noun); }
    public void addMailMessage(MailMessage message, Person sender, Vector<Object> recipients,
                               Vector<Object> attachments, boolean force) throws Exception {
        server().addMailMessage(message, sender, recipients, attachments, force);
    }
    /**
     * The same from the block the mail agent's library packs (see {@link PackedMail}), its people
     * met again handed back from the crawl's cache, which is then kept within its size.
     */
    public void addPackedMailMessage(byte[] block, StringCache people, boolean force) throws Exception {
        try {
            PackedMail mail = PackedMail.read(block, people);
            server().addMailMessage(mail.message(), mail.sender(), mail.recipients(), mail.attachments(), force);
        } finally {
            people.checkSize();
        }
    }
    public BaseNoun setActiveNoun(BaseNoun noun) throws Exception { return server().setActiveNoun(noun); }
    public void removeAllNouns() throws Exception { server().removeAllNouns(); }
    public void removeNoun(BaseNoun noun) throws Exception { server().removeNoun(noun); }
    public void syncNoun(Vector<Object> urls) throws Exception { server().syncNoun(urls); }
    public void moveNounToTrash(BaseNoun noun) throws Exception { server().removeNoun(noun); }
    public Boolean doesNounExist(BaseNoun noun) throws Exception { return server().doesNounExist(noun); }
    public Vector<Object> getEmailAgents() throws Exception { return server().agents(true); }
    public Vector<Object> getFilesystemAgents() throws Exception { return server().agents(false); }
}
