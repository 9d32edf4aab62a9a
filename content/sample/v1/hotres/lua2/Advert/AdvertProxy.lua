-- Receives the outcomes of advert and compliance screens from the advert manager.
local AdvertProxy = { outcomes = {} }

local function note(self, name, ...)
  self.outcomes[#self.outcomes + 1] = name
  print("advert:", name, ...)
end

function AdvertProxy:AdvertInitCallback(adType, err, ext) note(self, "init", adType, err, ext) end
function AdvertProxy:AdvertRewardedCallback(adType, err, ext) note(self, "rewarded", adType, err, ext) end
function AdvertProxy:AdvertInsterstitialCallback(adType, err, ext) note(self, "interstitial", adType, err, ext) end
function AdvertProxy:AgeTipCallback(ext, err) note(self, "agetip", ext, err) end
function AdvertProxy:RealNameCallback(err, ext) note(self, "realname", err, ext) end
function AdvertProxy:AntiAddictionCallback(err) note(self, "antiaddiction", err) end

return AdvertProxy
