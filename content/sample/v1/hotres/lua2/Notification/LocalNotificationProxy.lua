-- Decides which local notifications to schedule when the game goes to the background or quits.
local LocalNotificationProxy = { reminders = { { id = 1, title = "We miss you", text = "Your dog is waiting.", delay = 86400 } } }

function LocalNotificationProxy:Notification()
  for _, r in ipairs(self.reminders) do
    if OfflineNotifier and OfflineNotifier.OpenThePush then
      OfflineNotifier.OpenThePush(r.id, r.title, r.text, r.delay)
    end
    print("notification scheduled", r.id, r.delay)
  end
end

return LocalNotificationProxy
