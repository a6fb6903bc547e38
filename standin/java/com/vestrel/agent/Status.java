package com.vestrel.agent;

import java.util.Date;

/** The progress of one agent task, as agents report it to the server. Unset members are null. */
public class Status {
    private String agentUrl;
    private String taskId;
    private String taskName;
    private Integer maxItemCount;
    private Integer curItemCount;
    private Long timeRemaining;
    private Long elapsedTime;
    private String itemLabel;
    private String itemName;
    private Boolean cancelable;
    private Date startTime;

    public Status() {}

    public void setAgentUrl(String value) { agentUrl = value; }
    public String getAgentUrl() { return agentUrl; }
    public void setTaskId(String value) { taskId = value; }
    public String getTaskId() { return taskId; }
    public void setTaskName(String value) { taskName = value; }
    public String getTaskName() { return taskName; }
    public void setMaxItemCount(int value) { maxItemCount = value; }
    public Integer getMaxItemCount() { return maxItemCount; }
    public void setCurItemCount(int value) { curItemCount = value; }
    public Integer getCurItemCount() { return curItemCount; }
    public void setTimeRemaining(long value) { timeRemaining = value; }
    public Long getTimeRemaining() { return timeRemaining; }
    public void setElapsedTime(long value) { elapsedTime = value; }
    public Long getElapsedTime() { return elapsedTime; }
    public void setItemLabel(String value) { itemLabel = value; }
    public String getItemLabel() { return itemLabel; }
    public void setItemName(String value) { itemName = value; }
    public String getItemName() { return itemName; }
    public void setCancelable(boolean value) { cancelable = value; }
    public Boolean getCancelable() { return cancelable; }
    public void setStartTime(Date value) { startTime = value; }
    public Date getStartTime() { return startTime; }
}
